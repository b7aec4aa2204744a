import { useEffect, useState } from 'react';
import { CloseIcon } from '../../components/icons';
import { MiddleTruncate } from '../../components/MiddleTruncate';
import { recentAgeLabel, recentFamilies, type RecentEntry } from '../../recent/entry';
import { needsNewChoice } from '../../recent/reopen';
import '../../recent/lists.css';

interface Props {
  entries: readonly RecentEntry[];
  desktop: boolean;
  busy: boolean;
  onReopen(entry: RecentEntry): void;
  onRemove(id: string): void;
  onClear(): void;
}

// Age labels count whole minutes, so redrawing twice a minute keeps them current.
const AGE_REFRESH_MS = 30_000;

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), AGE_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

// "最近比较": one row per entry, newest first; hidden while the list is empty.
export function RecentList({ entries, desktop, busy, onReopen, onRemove, onClear }: Props) {
  const now = useNow();
  if (entries.length === 0) return null;
  return (
    <section className="quillo-home-list quillo-recent" aria-label="最近比较">
      <header className="quillo-home-list-header">
        <h2>最近比较</h2>
        <button type="button" className="quillo-link" onClick={onClear}>
          清空历史
        </button>
      </header>
      <ul>
        {entries.map((entry) => (
          <li key={entry.id} className="quillo-recent-row">
            <button
              type="button"
              className="quillo-recent-open"
              disabled={busy}
              onClick={() => onReopen(entry)}
            >
              <MiddleTruncate className="quillo-recent-title" text={entry.title} title={entry.title} />
              <span className="quillo-recent-meta">
                {recentFamilies(entry)} · {recentAgeLabel(entry.opened, now)}
                {needsNewChoice(entry, desktop) ? ' · 需重新选择' : ''}
              </span>
            </button>
            <button
              type="button"
              className="quillo-icon-button quillo-recent-remove"
              aria-label={`删除记录 ${entry.title}`}
              onClick={() => onRemove(entry.id)}
            >
              <CloseIcon />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
