import { MiddleTruncate } from '../components/MiddleTruncate';
import type { FolderSource } from '../intake/types';

// The folder pair being compared; the entry list grows here with the folder comparison.
export function FolderScreen({ pair }: { pair: [FolderSource, FolderSource] | null }) {
  return (
    <main className="quillo-folder">
      <header className="quillo-folder-header">
        {pair?.map((folder, i) => (
          <span key={i} className="quillo-folder-name">
            <span className="quillo-letter">{i === 0 ? 'A' : 'B'}</span>
            <MiddleTruncate text={folder.name} title={folder.path ?? folder.name} />
          </span>
        ))}
      </header>
    </main>
  );
}
