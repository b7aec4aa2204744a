// A panel's header line (title, counts, judged at the right) and its progress bar.
import type { ReactNode } from 'react';
import type { Judged } from './marks';
import { ProgressBar } from './ProgressBar';

const NOTHING_JUDGED: Judged = { total: 0, ok: 0, doubt: 0 };

// Until the core has counted, the judged count stays away and the bar is empty.
export function PanelHeader({
  title,
  count,
  judged,
}: {
  title: string;
  count?: ReactNode;
  judged: Judged | null;
}) {
  return (
    <header className="quillo-review-head">
      <div className="quillo-review-headline">
        <h2 className="quillo-review-title">{title}</h2>
        {count !== undefined && <span className="quillo-review-count">{count}</span>}
        {judged && (
          <span className="quillo-review-judged">{`已判断 ${judged.ok + judged.doubt} / ${judged.total}`}</span>
        )}
      </div>
      <ProgressBar judged={judged ?? NOTHING_JUDGED} />
    </header>
  );
}
