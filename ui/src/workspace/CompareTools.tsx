// The comparison tools in their bar below the results, at the right: "搜索" opens the find
// bar; "比对选项" holds the switches that shape the diff and the panes.
import { useCallback, useRef, useState } from 'react';
import { keyLabel } from '../components/platform';
import { useDismiss } from '../components/useDismiss';
import { usePopupPlacement } from '../components/usePopupPlacement';
import { activeFamily, currentMode, type Comparison } from './comparison';

export interface ToolActions {
  openFind: () => void;
  setIgnoreSpace: (on: boolean) => void;
  setIgnoreCase: (on: boolean) => void;
  setChangedLinesOnly: (on: boolean) => void;
  setSyncScroll: (on: boolean) => void;
}

// Which switches the options panel shows, or null when it has none.
export function optionSwitches(
  c: Comparison,
): { label: string; key: keyof ToolActions; on: boolean }[] | null {
  const family = activeFamily(c);
  const mode = currentMode(c);
  const documentBody =
    (family === 'word' || family === 'pdf' || family === 'presentation') && mode === 'body';
  if (family !== 'text' && family !== 'table' && !documentBody) return null;
  const list: { label: string; key: keyof ToolActions; on: boolean }[] = [
    { label: '忽略空白差异', key: 'setIgnoreSpace', on: c.options.ignoreSpace },
    { label: '忽略大小写', key: 'setIgnoreCase', on: c.options.ignoreCase },
  ];
  if (family !== 'table' || mode === 'plain')
    list.push({ label: '只看改动行', key: 'setChangedLinesOnly', on: c.changedLinesOnly });
  if (family === 'table' ? mode === 'plain' : c.textMode === 'split')
    list.push({ label: '左右同步滚动', key: 'setSyncScroll', on: c.syncScroll });
  return list;
}

export function CompareTools({ c, actions }: { c: Comparison; actions: ToolActions }) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const switches = optionSwitches(c);

  useDismiss(open, root, closeMenu);
  usePopupPlacement(open && switches !== null, button, panel, { side: 'top', align: 'end', gap: 6 });

  return (
    <div className="quillo-tools" ref={root}>
      <button
        type="button"
        className="quillo-tool-pill"
        aria-label={`差异内搜索（${keyLabel('Mod+F')}）`}
        onClick={actions.openFind}
      >
        搜索
      </button>
      {switches && (
        <button
          type="button"
          ref={button}
          className="quillo-tool-pill"
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={() => setOpen(!open)}
        >
          比对选项
        </button>
      )}
      {open && switches && (
        <div className="quillo-options-panel" role="dialog" ref={panel} aria-label="比对选项">
          {switches.map((item) => (
            <label key={item.key} className="quillo-switch">
              <input
                type="checkbox"
                role="switch"
                checked={item.on}
                onChange={(event) => (actions[item.key] as (on: boolean) => void)(event.target.checked)}
              />
              {item.label}
            </label>
          ))}
        </div>
      )}
    </div>
  );
}
