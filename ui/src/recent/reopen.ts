// Reopening a recent entry: its paths are read again as one import (with the import's own
// checks), and the files start a comparison in the recorded mode and selection, or the two
// folders open the folder comparison. Every failure is thrown as the message to show.
//
// The controller runs this alone (nothing else imports meanwhile) and shows what it throws.
import { candidatesFromPaths } from '../intake/candidates';
import type { IntakeCore } from '../intake/core';
import { messageOf } from '../intake/messages';
import { stageAndRead } from '../intake/stageAndRead';
import { checkStage, placeItems } from '../intake/staging';
import {
  EMPTY_STAGE,
  type FolderSource,
  type Progress,
  type StagedItem,
  type Version,
} from '../intake/types';
import type { StartRequest } from '../workspace/comparison';
import type { Mode } from '../workspace/modes';
import { hasPath, type RecentEntry } from './entry';

export const REOPEN_MSG = {
  noHost: '浏览器无法重新读取原磁盘路径，请重新选择原文件或文件夹',
  noPath: '这组比较包含未保存磁盘路径的版本，请重新选择',
  kindChanged: '原路径的项目类型已改变',
  prefix: '无法重开最近比较，请检查原文件或文件夹是否已移动、删除或不可读取。',
} as const;

export interface ReopenContext {
  core: IntakeCore;
  // Paths can be read again only through the desktop host.
  desktop: boolean;
  progress: Progress;
  // Aborted when the user leaves: the reads still running are given up.
  signal?: AbortSignal;
  startCompareWith(versions: Version[], request: StartRequest): unknown;
  openFolderPair(pair: [FolderSource, FolderSource]): void;
  // The stage becomes two empty slots.
  clearStage(): void;
}

// An entry needs a new choice where it cannot be read back as it was recorded.
export function needsNewChoice(entry: RecentEntry, desktop: boolean): boolean {
  return !desktop || entry.versions.some((version) => !hasPath(version));
}

async function readAgain(entry: RecentEntry, ctx: ReopenContext): Promise<StagedItem[]> {
  try {
    const paths = entry.versions.map((version) => version.path as string);
    // A path whose kind changed is named as such before the import's own checks would call
    // the mix of files and folders a wrong choice.
    const kindChanged = (kinds: readonly { kind: string }[]) =>
      kinds.length !== entry.versions.length ||
      kinds.some((item, i) => (item.kind === 'folder') !== (entry.versions[i].family === 'folder'));
    const candidates = await candidatesFromPaths(ctx.core, paths);
    if (kindChanged(candidates)) throw new Error(REOPEN_MSG.kindChanged);
    const items = await stageAndRead(
      ctx.core,
      EMPTY_STAGE,
      'next',
      candidates,
      ctx.progress,
      false,
      ctx.signal,
    );
    if (kindChanged(items)) throw new Error(REOPEN_MSG.kindChanged);
    return items;
  } catch (error) {
    throw new Error(REOPEN_MSG.prefix + messageOf(error), { cause: error });
  }
}

export async function reopenEntry(entry: RecentEntry, ctx: ReopenContext): Promise<void> {
  if (!ctx.desktop) throw new Error(REOPEN_MSG.noHost);
  if (entry.versions.some((version) => !hasPath(version))) throw new Error(REOPEN_MSG.noPath);
  const items = await readAgain(entry, ctx);
  const check = await checkStage(placeItems(EMPTY_STAGE, items, 'next'), (list) =>
    ctx.core.checkSameFamily(list),
  );
  if (check.kind === 'error') throw new Error(check.message);
  if (check.kind === 'files') {
    await ctx.startCompareWith(check.versions, { mode: entry.view as Mode, selection: entry.selection });
  } else if (check.kind === 'folders') {
    ctx.openFolderPair(check.pair);
    ctx.clearStage();
  }
}
