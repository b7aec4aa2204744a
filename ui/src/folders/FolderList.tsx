// The main column of the folder screen: the list of entries with its switch and pager, or the
// comparison's progress, error or empty text.
import type { RefObject } from 'react';
import { FolderIcon } from '../components/icons';
import { MiddleTruncate } from '../components/MiddleTruncate';
import type { FolderSource } from '../intake/types';
import {
  emptyText,
  entryTooltip,
  FOLDER_TEXT,
  pageCount,
  pageRows,
  showsPager,
  STATUS_WORD,
  visibleRows,
} from './folderList';
import type { FolderSession, FolderState } from './folderSession';
import { FileIcon, PairIcon } from './icons';
import type { FolderEntry } from './types';

interface Props {
  session: FolderSession;
  state: FolderState;
  listRef: RefObject<HTMLElement | null>;
}

export function FolderList({ session, state, listRef }: Props) {
  if (state.comparing)
    return (
      <p className="quillo-folder-message" role="status">
        {FOLDER_TEXT.comparing}
      </p>
    );
  if (state.error !== null)
    return (
      <p className="quillo-folder-message quillo-folder-error" role="alert">
        <span>{state.error}</span>
        <button type="button" className="quillo-link" onClick={() => void session.compare()}>
          {FOLDER_TEXT.retry}
        </button>
      </p>
    );
  if (state.rows === null) return null;

  const visible = visibleRows(state.rows, state.onlyChanges);
  const empty = emptyText(state.rows, visible);
  const turnTo = (page: number) => {
    session.setPage(page);
    if (listRef.current) listRef.current.scrollTop = 0;
  };
  return (
    <>
      <div className="quillo-folder-controls">
        <OnlyChangesSwitch session={session} on={state.onlyChanges} />
      </div>
      {empty !== null ? (
        <p className="quillo-folder-message">{empty}</p>
      ) : (
        <ul className="quillo-folder-list" aria-label="文件夹条目">
          {pageRows(visible, state.page).map((row) => (
            <FolderRow
              key={row.path}
              row={row}
              pair={session.pair}
              disabled={state.opening !== null}
              onOpen={() => void session.openPair(row, () => listRef.current?.scrollTop ?? 0)}
            />
          ))}
        </ul>
      )}
      {showsPager(visible.length) && (
        <nav className="quillo-folder-pager" aria-label="分页">
          <button
            type="button"
            className="quillo-button"
            disabled={state.page <= 1}
            onClick={() => turnTo(state.page - 1)}
          >
            {FOLDER_TEXT.previous}
          </button>
          <span className="quillo-folder-page" data-testid="folder-page">
            {state.page} / {pageCount(visible.length)}
          </span>
          <button
            type="button"
            className="quillo-button"
            disabled={state.page >= pageCount(visible.length)}
            onClick={() => turnTo(state.page + 1)}
          >
            {FOLDER_TEXT.next}
          </button>
        </nav>
      )}
    </>
  );
}

function FolderRow({
  row,
  pair,
  disabled,
  onOpen,
}: {
  row: FolderEntry;
  pair: readonly [FolderSource, FolderSource];
  disabled: boolean;
  onOpen: () => void;
}) {
  const content = (
    <>
      <span className="quillo-folder-icon">{row.directory ? <FolderIcon /> : <FileIcon />}</span>
      <MiddleTruncate className="quillo-folder-path" text={row.path} title={entryTooltip(pair, row)} />
      <span className={`quillo-folder-status quillo-status-${row.status}`}>{STATUS_WORD[row.status]}</span>
      <span className="quillo-folder-pair">{row.filePair && <PairIcon />}</span>
    </>
  );
  return (
    <li data-path={row.path} data-status={row.status}>
      {row.filePair ? (
        <button type="button" className="quillo-folder-row" disabled={disabled} onClick={onOpen}>
          {content}
        </button>
      ) : (
        <div className="quillo-folder-row">{content}</div>
      )}
    </li>
  );
}

export function OnlyChangesSwitch({ session, on }: { session: FolderSession; on: boolean }) {
  return (
    <label className="quillo-switch">
      <input
        type="checkbox"
        role="switch"
        checked={on}
        onChange={(event) => session.setOnlyChanges(event.target.checked)}
      />
      <span>{FOLDER_TEXT.onlyChanges}</span>
    </label>
  );
}
