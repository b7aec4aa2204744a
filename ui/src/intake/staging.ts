// Pure staging of items in the lettered slots: placement, removal and the stage check.
// The family check belongs to the core, so it comes in as a function.
import {
  MAX_VERSIONS,
  type FileStub,
  type FolderSource,
  type Slot,
  type Stage,
  type StagedItem,
  type Target,
  type Version,
} from './types';
import { MSG } from './messages';

export class StageError extends Error {}

// "next" is the first empty slot, else one past the last slot.
export function targetIndex<T>(stage: Stage<T>, target: Target): number {
  if (target === 'a') return 0;
  if (target === 'b') return 1;
  if (target === 'next') {
    const empty = stage.findIndex((slot) => slot === null);
    return empty >= 0 ? empty : stage.length;
  }
  return target;
}

// The first item goes to the target, each further one to "next". An empty stage receiving
// several items becomes exactly those items.
export function placeItems<T>(stage: Stage<T>, items: readonly T[], target: Target): Slot<T>[] {
  if (items.length === 0) return [...stage];
  if (items.length > MAX_VERSIONS) throw new StageError(MSG.tooMany);
  if (items.length > 1 && stage.every((slot) => slot === null)) return [...items];
  const next: Slot<T>[] = [...stage];
  items.forEach((item, i) => {
    const index = targetIndex(next, i === 0 ? target : 'next');
    if (index >= MAX_VERSIONS) throw new StageError(MSG.slotBeyond);
    // A slot number past the end lands one past the last slot: slots stay contiguous.
    next[Math.min(index, next.length)] = item;
  });
  return next;
}

// With more than two slots the slot goes and later ones move up; with two it is emptied.
export function removeSlot<T>(stage: Stage<T>, index: number): Slot<T>[] {
  if (index < 0 || index >= stage.length) return [...stage];
  if (stage.length > 2) return stage.filter((_, i) => i !== index);
  return stage.map((slot, i) => (i === index ? null : slot));
}

export function swapAB<T>(stage: Stage<T>): Slot<T>[] {
  const next = [...stage];
  [next[0], next[1]] = [stage[1] ?? null, stage[0] ?? null];
  return next;
}

export type StageCheck =
  | { kind: 'error'; message: string }
  | { kind: 'files'; versions: Version[] }
  | { kind: 'folders'; pair: [FolderSource, FolderSource] }
  | { kind: 'waiting' };

export type SameFamilyCheck = (items: FileStub[]) => Promise<string | null>;

export async function checkStage(stage: Stage, checkSameFamily: SameFamilyCheck): Promise<StageCheck> {
  const filled = stage.filter((slot): slot is StagedItem => slot !== null);
  const folders = filled.flatMap((item) => (item.kind === 'folder' ? [item.value] : []));
  const files = filled.flatMap((item) => (item.kind === 'file' ? [item.value] : []));
  if (folders.length > 0 && files.length > 0) return { kind: 'error', message: MSG.mixed };
  if (folders.length > 2) return { kind: 'error', message: MSG.thirdFolderStage };
  const refusal = await checkSameFamily(files);
  if (refusal) return { kind: 'error', message: refusal };
  if (!stage[0] || !stage[1]) return { kind: 'waiting' };
  if (folders.length === 2) return { kind: 'folders', pair: [folders[0], folders[1]] };
  return { kind: 'files', versions: files };
}

export function fileItems(versions: readonly Version[]): StagedItem[] {
  return versions.map((value) => ({ kind: 'file', value }));
}
