// The foot of the review panels: "复制摘要" and the "导出审阅报告" menu. Both wait while the
// report is pending.
import { useCallback, useRef, useState } from 'react';
import { useDismiss } from '../components/useDismiss';
import { useMenuKeys } from '../components/useMenuKeys';
import { usePopupPlacement } from '../components/usePopupPlacement';
import { CopyIcon, DownloadIcon } from '../components/icons';
import type { ReportFormat } from './types';

const FORMATS: [ReportFormat, string][] = [
  ['md', 'Markdown（.md）'],
  ['html', '独立 HTML（.html）'],
];

export function ReportFoot({
  pending,
  onCopy,
  onExport,
}: {
  pending: boolean;
  onCopy: () => void;
  onExport: (format: ReportFormat) => void;
}) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);

  // An opened menu takes the keyboard: its first item has focus, the arrow keys move between
  // items, Enter chooses.
  const moveFocus = useMenuKeys(open, menu, '[role="menuitem"]');

  useDismiss(open, root, closeMenu);
  // The foot sits at the window's bottom: the menu opens above the button unless there is
  // more room below.
  usePopupPlacement(open && !pending, button, menu, { side: 'top', align: 'end', gap: 4 });

  return (
    <footer className="quillo-report-foot" ref={root}>
      <button type="button" className="quillo-report-button" disabled={pending} onClick={onCopy}>
        <CopyIcon />
        复制摘要
      </button>
      <button
        type="button"
        className="quillo-report-button"
        ref={button}
        disabled={pending}
        aria-haspopup="menu"
        aria-expanded={open && !pending}
        onClick={() => setOpen(!open)}
      >
        <DownloadIcon />
        导出审阅报告
      </button>
      {open && !pending && (
        <div
          className="quillo-menu quillo-report-menu"
          role="menu"
          aria-label="导出审阅报告"
          ref={menu}
          onKeyDown={moveFocus}
        >
          {FORMATS.map(([format, label]) => (
            <button
              key={format}
              type="button"
              role="menuitem"
              className="quillo-menu-item"
              onClick={() => {
                setOpen(false);
                onExport(format);
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </footer>
  );
}
