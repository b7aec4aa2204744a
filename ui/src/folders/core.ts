// What the folder screen asks of the host and the core: the folder comparison by path, and
// the intake commands that read and check the two files of a pair.
import { invoke } from '../bridge';
import { hostCore } from '../intake/core';
import type { FolderCore } from './folderSession';
import type { FolderEntry } from './types';

export const hostFolderCore: FolderCore = {
  compareFolders: (left, right) => invoke<FolderEntry[]>('compare_folders', { left, right }),
  readVersionPath: hostCore.readVersionPath,
  checkSameFamily: hostCore.checkSameFamily,
  releaseVersions: hostCore.releaseVersions,
};
