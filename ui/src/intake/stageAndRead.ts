// One import's checks and reads, run before the stage changes: place the candidates as
// stubs, refuse bad mixes and names from stubs alone, read everything at once, then check
// the real versions (sniffing may have changed a family). Any failure fails the whole import.
import type { IntakeCore } from './core';
import { MSG } from './messages';
import { checkStage, placeItems, StageError } from './staging';
import type { Candidate, FileStub, Progress, Stage, StagedItem, Target } from './types';

type Placed = { kind: 'file'; stub: FileStub } | { kind: 'folder' };

function asPlaced(item: StagedItem): Placed {
  return item.kind === 'file' ? { kind: 'file', stub: item.value } : { kind: 'folder' };
}

function candidatePlaced(candidate: Candidate): Placed {
  if (candidate.kind === 'folder') return { kind: 'folder' };
  return { kind: 'file', stub: candidate.stub ?? { name: '', family: 'text', formatLabel: '纯文本' } };
}

export async function stageAndRead(
  core: IntakeCore,
  base: Stage,
  target: Target,
  candidates: readonly Candidate[],
  progress: Progress,
  appendOnly: boolean,
  signal?: AbortSignal,
): Promise<StagedItem[]> {
  const baseStubs = base.map((slot) => (slot ? asPlaced(slot) : null));
  const placed = placeItems(baseStubs, candidates.map(candidatePlaced), target).filter(
    (slot): slot is Placed => slot !== null,
  );

  const folders = placed.filter((slot) => slot.kind === 'folder').length;
  if (folders > 2) throw new StageError(MSG.thirdFolderBefore);
  if (appendOnly && folders > 0) throw new StageError(MSG.appendFilesOnly);
  if (folders > 0 && folders < placed.length) throw new StageError(MSG.mixed);

  // The checks are asked together; a name refusal (the first in candidate order) goes before
  // a family refusal.
  const stubs = placed.flatMap((slot) => (slot.kind === 'file' ? [slot.stub] : []));
  const [nameRefusals, crossFamily] = await Promise.all([
    Promise.all(candidates.map((c) => (c.stub ? core.checkFileName(c.stub.name) : null))),
    core.checkSameFamily(stubs),
  ]);
  const refusal = nameRefusals.find((text) => text) ?? crossFamily;
  if (refusal) throw new StageError(refusal);

  // All reads run together; the first failure in candidate order is the import's message,
  // and the versions that were read are released since they will never be shown.
  const settled = await Promise.allSettled(candidates.map((candidate) => candidate.read(progress, signal)));
  const items = settled.flatMap((result) => (result.status === 'fulfilled' ? [result.value] : []));
  const failure = settled.find((result) => result.status === 'rejected');
  try {
    if (failure) throw failure.reason;
    const check = await checkStage(placeItems(base, items, target), (list) => core.checkSameFamily(list));
    if (check.kind === 'error') throw new StageError(check.message);
  } catch (error) {
    releaseItems(core, items);
    throw error;
  }
  return items;
}

export function releaseItems(core: IntakeCore, items: readonly StagedItem[]): void {
  const ids = items.flatMap((item) => (item.kind === 'file' ? [item.value.id] : []));
  if (ids.length > 0) void core.releaseVersions(ids).catch(() => undefined);
}
