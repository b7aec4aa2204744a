// The foot of the review panels: "复制摘要" and the "导出审阅报告" menu. Both wait while the
// report is pending.
import { useEffect, useRef, useState } from 'react';
import { CopyIcon, DownloadIcon } from './icons';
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
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const close = (event: Event) => {
      if (
        event instanceof KeyboardEvent
          ? event.key === 'Escape'
          : !root.current?.contains(event.target as Node)
      )
        setOpen(false);
    };
    window.addEventListener('mousedown', close);
    window.addEventListener('keydown', close);
    return () => {
      window.removeEventListener('mousedown', close);
      window.removeEventListener('keydown', close);
    };
  }, [open]);

  return (
    <footer className="quillo-report-foot" ref={root}>
      <button type="button" className="quillo-report-button" disabled={pending} onClick={onCopy}>
        <CopyIcon />
        复制摘要
      </button>
      <button
        type="button"
        className="quillo-report-button"
        disabled={pending}
        aria-haspopup="menu"
        aria-expanded={open && !pending}
        onClick={() => setOpen(!open)}
      >
        <DownloadIcon />
        导出审阅报告
      </button>
      {open && !pending && (
        <div className="quillo-menu quillo-report-menu" role="menu" aria-label="导出审阅报告">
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
