// The folder screen's sidebar: the count of each status over all rows, the "只看改动" switch,
// the files-only note and the shortcuts.
import { keyLabel } from '../components/platform';
import type { FolderSource } from '../intake/types';
import { countLines, FOLDER_TEXT } from './folderList';
import { OnlyChangesSwitch } from './FolderList';
import type { FolderSession, FolderState } from './folderSession';

const SHORTCUTS: [string, string][] = [
  ['打开选中项', 'Enter'],
  ['新比较', keyLabel('Mod+N')],
];

export function FolderSidebar({
  session,
  state,
  pair,
}: {
  session: FolderSession;
  state: FolderState;
  pair: readonly [FolderSource, FolderSource];
}) {
  return (
    <aside className="quillo-sidebar" aria-label="信息边栏">
      <h2>目录差异</h2>
      <dl className="quillo-folder-counts">
        {countLines(state.rows ?? []).map(({ status, word, count }) => (
          <div key={status}>
            <dt className={`quillo-status-${status}`}>{word}</dt>
            <dd>{count}</dd>
          </div>
        ))}
      </dl>
      <OnlyChangesSwitch session={session} on={state.onlyChanges} />
      {pair.some((folder) => folder.filesOnly) && <p>{FOLDER_TEXT.filesOnlyNote}</p>}
      <h2>快捷键</h2>
      <dl className="quillo-shortcuts">
        {SHORTCUTS.map(([action, keys]) => (
          <div key={action}>
            <dt>{action}</dt>
            <dd>
              <kbd>{keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
    </aside>
  );
}
