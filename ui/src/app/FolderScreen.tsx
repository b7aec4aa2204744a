import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { MiddleTruncate } from '../components/MiddleTruncate';
import { hostFolderCore } from '../folders/core';
import { FolderList } from '../folders/FolderList';
import { FolderSidebar } from '../folders/FolderSidebar';
import { FolderSession, type FolderCore, type FolderHost } from '../folders/folderSession';
import type { FolderEntry } from '../folders/types';
import type { FolderSource } from '../intake/types';
import { useStore } from '../components/useStore';
import '../folders/folders.css';

interface Props {
  pair: [FolderSource, FolderSource];
  host: FolderHost;
  // Rows supplied with the pair (a reopened comparison); without them the folders are compared.
  initialRows?: readonly FolderEntry[];
  // Hidden while a pair opened from this list is being compared: the list, its page and the
  // scroll position stay as they were for "返回文件夹".
  hidden: boolean;
  sidebarShown: boolean;
  core?: FolderCore;
}

// The folder screen: the two folders, their entries and the sidebar with the counts.
export function FolderScreen({
  pair,
  host,
  initialRows,
  hidden,
  sidebarShown,
  core = hostFolderCore,
}: Props) {
  const [session] = useState(() => new FolderSession(pair, core, host));
  const state = useStore(session);
  const listRef = useRef<HTMLElement>(null);

  useEffect(() => {
    void session.start(initialRows);
    return () => session.stop();
  }, [session, initialRows]);

  // Back from a comparison: the list scrolls to where it was when the pair was opened.
  useLayoutEffect(() => {
    if (!hidden && listRef.current) listRef.current.scrollTop = session.getState().scrollTop;
  }, [hidden, session]);

  return (
    <>
      <main className="quillo-folder" ref={listRef} hidden={hidden}>
        <header className="quillo-folder-header">
          {pair.map((folder, i) => (
            <span key={i} className={`quillo-folder-name quillo-folder-${i === 0 ? 'a' : 'b'}`}>
              <span className="quillo-letter">{i === 0 ? 'A' : 'B'}</span>
              <MiddleTruncate text={folder.name} title={folder.path ?? folder.name} />
            </span>
          ))}
        </header>
        <FolderList session={session} state={state} listRef={listRef} />
      </main>
      {sidebarShown && !hidden && <FolderSidebar session={session} state={state} pair={pair} />}
    </>
  );
}
