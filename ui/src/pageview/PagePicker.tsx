// The page picker of the page view's bottom bar ("对照页"): previous and next listed pair, and
// a menu of the listed pairs with their locations, statuses and titles.
import { useCallback, useRef, useState } from 'react';
import { useDismiss } from '../components/useDismiss';
import { usePopupPlacement } from '../components/usePopupPlacement';
import type { PagePair } from '../pages/types';

const LABEL = '对照页';

export function PagePicker({
  visible,
  selected,
  onSelect,
}: {
  visible: readonly PagePair[];
  selected: PagePair | null;
  onSelect: (key: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  useDismiss(open, root, closeMenu);
  usePopupPlacement(open, button, menu, { side: 'top', align: 'start', gap: 4 });
  const position = selected ? visible.findIndex((p) => p.key === selected.key) : -1;
  const go = (delta: number) => {
    const to = visible[position + delta];
    if (to) onSelect(to.key);
  };
  return (
    <div className="quillo-page-picker" ref={root} role="group" aria-label={LABEL}>
      <span className="quillo-picker-label">{LABEL}</span>
      <button
        type="button"
        className="quillo-icon-button"
        aria-label={`上一个${LABEL}`}
        title={`上一个${LABEL}`}
        disabled={position <= 0}
        onClick={() => go(-1)}
      >
        ‹
      </button>
      <button
        ref={button}
        type="button"
        className="quillo-page-picker-button"
        aria-label={`选择${LABEL}`}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={visible.length === 0}
        onClick={() => setOpen(!open)}
      >
        <span className="quillo-page-location">{selected?.location ?? '—'}</span>
        <span className="quillo-page-count">
          {position >= 0 ? position + 1 : '–'}/{visible.length}
        </span>
        <span className="quillo-chevron" aria-hidden>
          ⌄
        </span>
      </button>
      <button
        type="button"
        className="quillo-icon-button"
        aria-label={`下一个${LABEL}`}
        title={`下一个${LABEL}`}
        disabled={position < 0 || position >= visible.length - 1}
        onClick={() => go(1)}
      >
        ›
      </button>
      {open && (
        <div className="quillo-menu quillo-page-menu" role="menu" aria-label={`选择${LABEL}`} ref={menu}>
          {visible.map((p) => (
            <button
              key={p.key}
              type="button"
              role="menuitemradio"
              aria-checked={p.key === selected?.key}
              className="quillo-menu-item quillo-page-menu-item"
              data-page-key={p.key}
              onClick={() => {
                setOpen(false);
                onSelect(p.key);
              }}
            >
              <span className="quillo-check">{p.key === selected?.key ? '✓' : ''}</span>
              <span className="quillo-page-menu-text">
                <span className="quillo-page-menu-location">{p.location}</span>
                <span className="quillo-page-menu-status">{`${p.status} · ${p.title}`}</span>
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
