// What the views need from the core for the current state: the pair diff of left and right
// and, with three or more texts, the overview. Each is identified by a key built from its
// inputs; the answers are cached per key (coreCache.ts).
import type { Version } from '../intake/types';
import { activeFamily, baseVer, leftVer, NO_OPTIONS, rightVer, type Comparison } from './comparison';
import type { CompareOptions } from './comparison';
import { isDocument } from './modes';
import { isPaged } from '../pages/core';

export interface PairInput {
  key: string;
  left: Version;
  right: Version;
  options: CompareOptions;
}

export interface OverviewInput {
  key: string;
  versions: readonly Version[];
  baseId: string;
}

export function pairKey(left: Version, right: Version, options: CompareOptions): string {
  return JSON.stringify([left.id, right.id, options.ignoreSpace, options.ignoreCase]);
}

// The diff options of the current view: documents compare exactly except in the body view.
export function diffOptions(c: Comparison): CompareOptions {
  const family = activeFamily(c);
  if (isDocument(family) && c.sourceMode !== 'body') return NO_OPTIONS;
  return c.options;
}

export function pairInput(c: Comparison): PairInput | null {
  const left = leftVer(c);
  const right = rightVer(c);
  if (!left?.lines || !right?.lines) return null;
  const family = activeFamily(c);
  // Tables, pages and pictures are compared by their own views.
  if (family === 'table' || family === 'image' || isPaged(family)) return null;
  const options = diffOptions(c);
  return { key: pairKey(left, right, options), left, right, options };
}

export function overviewInput(c: Comparison): OverviewInput | null {
  if (c.versions.length < 3 || activeFamily(c) !== 'text') return null;
  if (!c.versions.every((v) => v.lines)) return null;
  const base = baseVer(c);
  if (!base) return null;
  return {
    key: JSON.stringify([...c.versions.map((v) => v.id), base.id]),
    versions: c.versions,
    baseId: base.id,
  };
}

// Two pictures to compare; the difference picture only for the pixel view, which needs it.
export interface ImageInput {
  key: string;
  left: Version;
  right: Version;
  diff: boolean;
}

export function imageInput(c: Comparison, diff: boolean): ImageInput | null {
  const left = leftVer(c);
  const right = rightVer(c);
  if (!left || !right || activeFamily(c) !== 'image') return null;
  return { key: JSON.stringify([left.id, right.id, diff]), left, right, diff };
}

// Two workbooks compared sheet by sheet; the key holds what the pairing depends on.
export interface WorkbookInput {
  key: string;
  left: Version;
  right: Version;
  byAddress: boolean;
  options: CompareOptions;
}

export function workbookInput(c: Comparison): WorkbookInput | null {
  const left = leftVer(c);
  const right = rightVer(c);
  if (!left || !right || activeFamily(c) !== 'table') return null;
  const { byAddress, options } = c;
  return {
    key: JSON.stringify(['book', left.id, right.id, byAddress, options.ignoreSpace, options.ignoreCase]),
    left,
    right,
    byAddress,
    options,
  };
}

// One sheet pair's texts, diffed as lines for the plain text view. The sides are named by the
// compact JSON of [version id, sheet name], so their change keys never meet another sheet's.
export interface SheetTextInput {
  key: string;
  left: Version;
  right: Version;
  leftSheet: string | null;
  rightSheet: string | null;
  options: CompareOptions;
}

export const sheetSideId = (version: Version, sheet: string | null): string =>
  JSON.stringify([version.id, sheet ?? '']);

export function sheetTextInput(
  input: WorkbookInput,
  sheet: { before?: { name: string }; after?: { name: string } },
): SheetTextInput {
  const leftSheet = sheet.before?.name ?? null;
  const rightSheet = sheet.after?.name ?? null;
  return {
    key: JSON.stringify([
      'text',
      input.left.id,
      input.right.id,
      leftSheet,
      rightSheet,
      input.options.ignoreSpace,
      input.options.ignoreCase,
    ]),
    left: input.left,
    right: input.right,
    leftSheet,
    rightSheet,
    options: input.options,
  };
}

// Two PDFs or two decks compared page by page. A version read again keeps its id but is a new
// record, so the key counts records as well as ids.
export interface PageInput {
  key: string;
  left: Version;
  right: Version;
  options: CompareOptions | null;
}

const records = new WeakMap<Version, number>();
let recordSerial = 0;
function recordNumber(version: Version): number {
  let n = records.get(version);
  if (n === undefined) records.set(version, (n = ++recordSerial));
  return n;
}

export function pageInput(c: Comparison): PageInput | null {
  const left = leftVer(c);
  const right = rightVer(c);
  const family = activeFamily(c);
  if (!left || !right || !isPaged(family) || left.family !== family || right.family !== family) return null;
  // Options reach the pages only in the body view.
  const options = c.sourceMode === 'body' ? c.options : null;
  return {
    key: JSON.stringify([
      'pages',
      left.id,
      recordNumber(left),
      right.id,
      recordNumber(right),
      options?.ignoreSpace ?? null,
      options?.ignoreCase ?? null,
    ]),
    left,
    right,
    options,
  };
}
