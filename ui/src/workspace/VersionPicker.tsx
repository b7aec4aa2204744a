// A side's version: static text with two versions, else a menu button listing every version
// (the one on the other side offered for swapping).
import { useCallback, useRef, useState } from 'react';
import { useDismiss } from '../components/useDismiss';
import { usePopupPlacement } from '../components/usePopupPlacement';
import { MiddleTruncate } from '../components/MiddleTruncate';
import { letterAt } from '../intake/letters';
import type { Version } from '../intake/types';

export const tooltipOf = (v: Version) => v.path ?? v.displayPath ?? v.name;

export function VersionPicker({
  label,
  versions,
  selectedId,
  otherId,
  accent,
  onChoose,
}: {
  label: string;
  versions: readonly Version[];
  selectedId: string;
  otherId?: string;
  accent?: boolean;
  onChoose: (id: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const index = Math.max(
    0,
    versions.findIndex((v) => v.id === selectedId),
  );
  const version = versions[index];

  useDismiss(open, root, closeMenu);
  usePopupPlacement(open, button, menu, { side: 'bottom', align: 'start', gap: 4 });

  if (!version) return null;
  const face = (
    <>
      <span className="quillo-picker-label">{label}</span>
      <span className={`quillo-badge${accent ? ' is-accent' : ''}`}>{letterAt(index)}</span>
      <MiddleTruncate className="quillo-picker-name" text={version.name} title={tooltipOf(version)} />
    </>
  );
  if (versions.length <= 2)
    return <div className={`quillo-picker is-static${accent ? ' is-accent' : ''}`}>{face}</div>;
  return (
    <div className={`quillo-picker${accent ? ' is-accent' : ''}`} ref={root}>
      <button
        ref={button}
        type="button"
        className="quillo-picker-button"
        aria-label={`${label}版本：${version.name}，点击更换`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {face}
        <span className="quillo-picker-source">{version.source}</span>
        <span className="quillo-chevron" aria-hidden>
          ⌄
        </span>
      </button>
      {open && (
        <div className="quillo-menu" role="menu" aria-label={`选择${label}版本`} ref={menu}>
          <div className="quillo-menu-title">{`选择${label}版本`}</div>
          {versions.map((v, i) => (
            <button
              key={v.id}
              type="button"
              role="menuitemradio"
              aria-checked={v.id === version.id}
              className="quillo-menu-item"
              onClick={() => {
                setOpen(false);
                onChoose(v.id);
              }}
            >
              <span className="quillo-check">{v.id === version.id ? '✓' : ''}</span>
              <span className="quillo-badge">{letterAt(i)}</span>
              <span className="quillo-menu-name">{v.name}</span>
              <span className="quillo-menu-aside">{v.id === otherId ? '另一侧（选中交换）' : v.source}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
