// One row of a folder comparison, as compare_folders answers it: a relative path below both
// folders ("/"-joined, no leading "/"), its status, whether it is a directory (the right-hand
// side decides when present) and whether it is a regular file on both sides.
export type FolderStatus = 'added' | 'removed' | 'same' | 'modified' | 'unchecked';

export interface FolderEntry {
  path: string;
  status: FolderStatus;
  directory: boolean;
  filePair: boolean;
}
