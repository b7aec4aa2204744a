// The row above the results: in the overview the base and one button per other version with
// its change count; otherwise the left and right pickers, the swap button and, with more than
// two versions, the letter buttons that choose the right version.
import { invoke, runsInDesktopApp, saveVersionFile } from '../bridge';
import { SwapIcon } from '../components/icons';
import { MiddleTruncate } from '../components/MiddleTruncate';
import { letterAt } from '../intake/letters';
import type { Version } from '../intake/types';
import { useState } from 'react';
import { activeFamily, baseVer, leftVer, rightVer, type Comparison } from './comparison';
import type { Overview } from './engineTypes';
import { tooltipOf, VersionPicker } from './VersionPicker';

export interface HeaderActions {
  selectSide: (side: 'L' | 'R', id: string) => void;
  swap: () => void;
  selectBase: (id: string) => void;
  jumpToVersion: (id: string) => void;
  setOnlyChanged: (on: boolean) => void;
}

export function OverviewHeader({
  c,
  overview,
  actions,
}: {
  c: Comparison;
  overview: Overview;
  actions: HeaderActions;
}) {
  const ids = c.versions.map((v) => v.id);
  const base = baseVer(c)!;
  const baseLetter = letterAt(ids.indexOf(base.id));
  return (
    <div className="quillo-versions-header is-overview">
      <VersionPicker label="基准" versions={c.versions} selectedId={base.id} onChoose={actions.selectBase} />
      <div className="quillo-ov-versions">
        {overview.otherIds.map((id, i) => {
          const version = c.versions.find((v) => v.id === id);
          if (!version) return null;
          const letter = letterAt(ids.indexOf(id));
          return (
            <button
              key={id}
              type="button"
              className={`quillo-ov-version${i === 0 ? ' is-first' : ''}`}
              title={`进入 ${baseLetter} ↔ ${letter} 并排对照`}
              onClick={() => actions.jumpToVersion(id)}
            >
              <span className="quillo-badge">{letter}</span>
              <MiddleTruncate className="quillo-ov-version-name" text={version.name} />
              <span className="quillo-ov-count">{`${overview.perVersionChangeCount[id] ?? 0} 处`}</span>
            </button>
          );
        })}
      </div>
      <label className="quillo-switch">
        <input
          type="checkbox"
          role="switch"
          checked={c.onlyChanged}
          onChange={(event) => actions.setOnlyChanged(event.target.checked)}
        />
        只看改动行
      </label>
    </div>
  );
}

export function PairHeader({
  c,
  oneRow,
  actions,
}: {
  c: Comparison;
  oneRow: boolean;
  actions: HeaderActions;
}) {
  const left = leftVer(c)!;
  const right = rightVer(c)!;
  const swap = (
    <button
      type="button"
      className="quillo-swap"
      aria-label="交换左右版本"
      title="交换左右版本"
      onClick={actions.swap}
    >
      <SwapIcon />
    </button>
  );
  const leftSide = (
    <>
      <VersionPicker
        label="左侧"
        versions={c.versions}
        selectedId={left.id}
        otherId={right.id}
        onChoose={(id) => actions.selectSide('L', id)}
      />
      <SourceFile c={c} version={left} side="左侧" />
    </>
  );
  const rightSide = (
    <>
      <VersionPicker
        label="右侧"
        versions={c.versions}
        selectedId={right.id}
        otherId={left.id}
        accent
        onChoose={(id) => actions.selectSide('R', id)}
      />
      <SourceFile c={c} version={right} side="右侧" />
      {c.versions.length > 2 && <LetterButtons c={c} leftId={left.id} rightId={right.id} actions={actions} />}
    </>
  );
  if (oneRow)
    return (
      <div className="quillo-versions-header is-one-row">
        {leftSide}
        {swap}
        {rightSide}
      </div>
    );
  return (
    <div className="quillo-versions-header is-halves">
      <div className="quillo-half">{leftSide}</div>
      {swap}
      <div className="quillo-half">{rightSide}</div>
    </div>
  );
}

function LetterButtons({
  c,
  leftId,
  rightId,
  actions,
}: {
  c: Comparison;
  leftId: string;
  rightId: string;
  actions: HeaderActions;
}) {
  return (
    <div className="quillo-letters" role="group" aria-label="对照">
      <span className="quillo-header-label">对照</span>
      {c.versions.map((v, i) =>
        v.id === leftId ? null : (
          <button
            key={v.id}
            type="button"
            className="quillo-letter-button"
            aria-pressed={v.id === rightId}
            aria-label={`切换到版本 ${letterAt(i)}`}
            title={tooltipOf(v)}
            onClick={() => actions.selectSide('R', v.id)}
          >
            {letterAt(i)}
          </button>
        ),
      )}
    </div>
  );
}

// The temporary download link of a source file lives this long, enough for the download to start.
const DOWNLOAD_LINK_MS = 1500;

// Offers a version's file under its name from the bytes the core keeps for it: the host's save
// dialog in the desktop app (its web view offers no downloads), else a browser download.
async function downloadOriginal(version: Version): Promise<void> {
  if (runsInDesktopApp()) {
    await saveVersionFile(version.id, version.name);
    return;
  }
  const bytes = await invoke<Uint8Array>('read_version_file', { id: version.id });
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  const link = document.createElement('a');
  link.href = url;
  link.download = version.name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_LINK_MS);
}

// For documents and tables each side offers its source file: a look in the system viewer when
// the file has a path, else a download. Pictures show their file size instead.
function SourceFile({ c, version, side }: { c: Comparison; version: Version; side: '左侧' | '右侧' }) {
  const [error, setError] = useState('');
  const family = activeFamily(c);
  if (family === 'image') return <span className="quillo-file-size">{version.sizeLabel}</span>;
  if (!['pdf', 'presentation', 'word', 'table'].includes(family)) return null;
  const path = version.path;
  const label = path ? '快速查看原件' : '下载原件';
  const open = () => {
    setError('');
    const done = path ? invoke('preview_original', { path }) : downloadOriginal(version);
    done.catch((e: unknown) => setError(String(e)));
  };
  return (
    <span className="quillo-source-file">
      <button
        type="button"
        className="quillo-link-button"
        title={`${label} · ${path ?? version.name}`}
        aria-label={`${label} · ${side} ${version.name}`}
        onClick={open}
      >
        {label}
      </button>
      {error && <span className="quillo-source-error">{error}</span>}
    </span>
  );
}
