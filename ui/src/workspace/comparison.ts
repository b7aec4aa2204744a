// The `comparison` state of the compare screen and its operations, as pure functions: which
// versions are compared and shown, the view modes, the current change, filters and options.
// Every operation returns a new state (or the same one when nothing changes); toasts are
// returned beside it for the window to show.
import { MAX_VERSIONS, type Version } from '../intake/types';
import type { ChangeKind, PairDiff } from './engineTypes';
import {
  initialMode,
  STANDARD_DEFAULT_VIEWS,
  type DefaultViews,
  type ImageMode,
  type Mode,
  type SourceMode,
  type TextMode,
} from './modes';
import type { SheetSelection } from './workbookNav';
import { INITIAL_PAGE_SELECTION, type PageSelection } from '../pages/types';

export type { TextMode } from './modes';

export interface CompareOptions {
  ignoreSpace: boolean;
  ignoreCase: boolean;
}

export type ChangeFilter = 'all' | ChangeKind;

export interface Comparison {
  versions: readonly Version[];
  leftId: string;
  rightId: string;
  baseId: string;
  textMode: TextMode;
  sourceMode: SourceMode;
  imageMode: ImageMode;
  byAddress: boolean;
  options: CompareOptions;
  changedLinesOnly: boolean;
  syncScroll: boolean;
  onlyChanged: boolean;
  filter: ChangeFilter;
  activeChangeIdx: number;
  flashNonce: number;
  selectedOvKey: string | null;
  overviewFocus: { key: string; tick: number } | null;
  overviewScroll: number;
  inspectorReveal: number;
  // The workbook sheet shown (tables); its current cell change is `activeChangeIdx`.
  sheet: SheetSelection | null;
  // PDFs and decks: the page pair shown, its current line change and the page filter.
  page: PageSelection;
  // PDF pages being read again, as `versionId#page`.
  rerunning: readonly string[];
}

export const NO_OPTIONS: CompareOptions = { ignoreSpace: false, ignoreCase: false };

export const INITIAL_COMPARISON: Comparison = {
  versions: [],
  leftId: '',
  rightId: '',
  baseId: '',
  textMode: 'split',
  sourceMode: 'original',
  imageMode: 'curtain',
  byAddress: false,
  options: NO_OPTIONS,
  changedLinesOnly: false,
  syncScroll: true,
  onlyChanged: true,
  filter: 'all',
  activeChangeIdx: 0,
  flashNonce: 0,
  selectedOvKey: null,
  overviewFocus: null,
  overviewScroll: 0,
  inspectorReveal: 0,
  sheet: null,
  page: INITIAL_PAGE_SELECTION,
  rerunning: [],
};

export function activeFamily(c: Comparison): string {
  return c.versions[0]?.family ?? 'text';
}

const byId = (c: Comparison, id: string) => c.versions.find((v) => v.id === id);

export const leftVer = (c: Comparison): Version | undefined => byId(c, c.leftId) ?? c.versions[0];
export const rightVer = (c: Comparison): Version | undefined => byId(c, c.rightId) ?? c.versions[1];
export const baseVer = (c: Comparison): Version | undefined => byId(c, c.baseId) ?? c.versions[0];

// The mode the views draw: per family, from the fields that hold it.
export function currentMode(c: Comparison): Mode {
  const family = activeFamily(c);
  if (family === 'image') return c.imageMode;
  if (family === 'table') return c.textMode === 'uni' ? 'plain' : c.byAddress ? 'address' : 'aligned';
  if (family === 'text') return c.textMode;
  return c.sourceMode;
}

// What starting or appending did: the new comparison (or the same when only shown again),
// and a toast to show.
export interface GroupChange {
  comparison: Comparison | null;
  toast?: string;
  // The change was refused: the comparison is the current one, unchanged.
  refused?: boolean;
}

export interface StartRequest {
  mode?: Mode;
  selection?: { left?: number; right?: number; base?: number };
  defaults?: DefaultViews;
}

const sameRecords = (a: readonly Version[], b: readonly Version[]) =>
  a.length === b.length && a.every((version, i) => version === b[i]);

// Starts a comparison, or resumes the current one when the very same versions come back with
// no request. `familyRefusal` is the cross-type check's message over `versions`, null when
// they pass.
export function startComparison(
  current: Comparison | null,
  versions: readonly Version[],
  familyRefusal: string | null,
  request: StartRequest = {},
): GroupChange | null {
  if (versions.length < 2) return null;
  if (familyRefusal) return { comparison: current, toast: familyRefusal, refused: true };
  if (current && !request.mode && !request.selection && sameRecords(current.versions, versions))
    return { comparison: current };
  const mode = initialMode(
    versions[0].family,
    versions.length,
    request.defaults ?? STANDARD_DEFAULT_VIEWS,
    request.mode,
  );
  const pick = (index: number | undefined, fallback: number) =>
    (versions[index ?? fallback] ?? versions[fallback]).id;
  const selection = request.selection ?? {};
  return {
    comparison: {
      ...INITIAL_COMPARISON,
      // Counters only grow, so a view never mistakes a new flash for one it already played.
      flashNonce: current?.flashNonce ?? 0,
      page: { ...INITIAL_PAGE_SELECTION, nonce: current?.page.nonce ?? 0 },
      overviewFocus: null,
      inspectorReveal: current?.inspectorReveal ?? 0,
      onlyChanged: current?.onlyChanged ?? INITIAL_COMPARISON.onlyChanged,
      versions,
      leftId: pick(selection.left, 0),
      rightId: pick(selection.right, 1),
      baseId: pick(selection.base, 0),
      textMode: mode === 'ov' ? 'ov' : mode === 'uni' || mode === 'plain' ? 'uni' : 'split',
      sourceMode: mode === 'redline' || mode === 'body' || mode === 'pixels' ? mode : 'original',
      byAddress: mode === 'address',
      imageMode: mode === 'split' || mode === 'pixel' ? mode : 'curtain',
    },
  };
}

// `familyRefusal` is the cross-type check over the old versions followed by the new.
export function appendToComparison(
  current: Comparison,
  added: readonly Version[],
  familyRefusal: string | null,
): GroupChange {
  if (current.versions.length + added.length > MAX_VERSIONS)
    return { comparison: current, toast: '一组最多比较 5 个版本', refused: true };
  if (familyRefusal) return { comparison: current, toast: familyRefusal, refused: true };
  const versions = [...current.versions, ...added];
  const textMode = versions.length >= 3 && versions[0].family === 'text' ? 'ov' : current.textMode;
  return { comparison: { ...current, versions, textMode }, toast: `已追加 ${added.length} 个版本` };
}

// The pair changed or was re-chosen: back to the first change, all kinds, with a flash.
const freshPair = (c: Comparison, leftId: string, rightId: string): Comparison => ({
  ...c,
  leftId,
  rightId,
  filter: 'all',
  activeChangeIdx: 0,
  flashNonce: c.flashNonce + 1,
});

// Choosing for one side the version shown on the other swaps the two.
export function selectSide(c: Comparison, side: 'L' | 'R', id: string): Comparison {
  const left = leftVer(c)?.id ?? '';
  const right = rightVer(c)?.id ?? '';
  if (side === 'L') return freshPair(c, id, id === right ? left : right);
  return freshPair(c, id === left ? right : left, id);
}

export const SWAP_TOAST = '已交换左右版本';

export function swapSides(c: Comparison): Comparison {
  return freshPair(c, rightVer(c)?.id ?? '', leftVer(c)?.id ?? '');
}

export function selectBase(c: Comparison, id: string): Comparison {
  return { ...c, baseId: id, selectedOvKey: null, overviewScroll: 0 };
}

export function changeTextMode(c: Comparison, mode: TextMode): Comparison {
  return { ...c, textMode: mode, flashNonce: mode === 'ov' ? c.flashNonce : c.flashNonce + 1 };
}

// Ignore options change the diff itself: the old change index means nothing any more.
export function setOption(c: Comparison, option: keyof CompareOptions, on: boolean): Comparison {
  return { ...c, options: { ...c.options, [option]: on }, activeChangeIdx: 0, filter: 'all' };
}

type Flag = 'changedLinesOnly' | 'syncScroll' | 'onlyChanged' | 'byAddress';

export function setFlag(c: Comparison, flag: Flag, on: boolean): Comparison {
  return { ...c, [flag]: on };
}

export function setSourceMode(c: Comparison, mode: SourceMode): Comparison {
  return { ...c, sourceMode: mode };
}

export function setImageMode(c: Comparison, mode: ImageMode): Comparison {
  return { ...c, imageMode: mode };
}

export function changeFilter(c: Comparison, kind: ChangeFilter, diff: PairDiff | null): Comparison {
  const next = { ...c, filter: kind };
  if (kind === 'all' || !diff) return next;
  if (diff.changes[c.activeChangeIdx]?.kind === kind) return next;
  const first = diff.changes.find((change) => change.kind === kind);
  if (!first) return next;
  return { ...next, activeChangeIdx: first.index, flashNonce: c.flashNonce + 1 };
}

export function jumpToChange(c: Comparison, index: number, diff: PairDiff | null, flash = true): Comparison {
  const count = diff?.changes.length ?? 0;
  const clamped = Math.max(0, Math.min(index, count - 1));
  const kind = diff?.changes[clamped]?.kind;
  return {
    ...c,
    filter: c.filter !== 'all' && kind !== c.filter ? 'all' : c.filter,
    activeChangeIdx: clamped,
    flashNonce: flash ? c.flashNonce + 1 : c.flashNonce,
  };
}

// A sheet chosen (by its tab, a find hit or the carry-over of a recomputed comparison): its
// change `change` becomes current, the filter returns to all.
export function selectSheet(c: Comparison, sheet: SheetSelection, change = 0): Comparison {
  return { ...c, sheet, activeChangeIdx: change, filter: 'all', flashNonce: c.flashNonce + 1 };
}

export function focusOverview(c: Comparison, key: string): Comparison {
  return { ...c, selectedOvKey: key, overviewFocus: { key, tick: (c.overviewFocus?.tick ?? 0) + 1 } };
}

export function setSelectedOvKey(c: Comparison, key: string | null): Comparison {
  return { ...c, selectedOvKey: key };
}

export function setOverviewScroll(c: Comparison, top: number): Comparison {
  return c.overviewScroll === top ? c : { ...c, overviewScroll: top };
}

export function setPageSelection(c: Comparison, page: PageSelection): Comparison {
  return page === c.page ? c : { ...c, page };
}

// A version read again (one PDF page re-recognised) takes the old one's place wherever it is.
export function replaceVersion(c: Comparison, version: Version): Comparison {
  const at = c.versions.findIndex((v) => v.id === version.id);
  if (at < 0) return c;
  const versions = c.versions.map((v, i) => (i === at ? version : v));
  return { ...c, versions };
}

export function setRerunning(c: Comparison, key: string, on: boolean): Comparison {
  const has = c.rerunning.includes(key);
  if (has === on) return c;
  return { ...c, rerunning: on ? [...c.rerunning, key] : c.rerunning.filter((k) => k !== key) };
}

export function selectFromWord(c: Comparison, index: number, diff: PairDiff | null): Comparison {
  return { ...jumpToChange(c, index, diff, false), inspectorReveal: c.inspectorReveal + 1 };
}

// The outcome of a jump from the overview, worked out against the core (overviewJump.ts).
export interface OverviewJump {
  baseId: string;
  targetId: string;
  changeIdx: number;
  rowKey: string | null;
  optionsOff: boolean;
}

export const EXACT_AGAIN_TOAST = '已恢复精确比较，显示所选改动';

export function applyOverviewJump(c: Comparison, jump: OverviewJump): Comparison {
  return {
    ...c,
    options: jump.optionsOff ? NO_OPTIONS : c.options,
    selectedOvKey: jump.rowKey ?? c.selectedOvKey,
    leftId: jump.baseId,
    rightId: jump.targetId,
    filter: 'all',
    activeChangeIdx: jump.changeIdx,
    textMode: 'split',
    flashNonce: c.flashNonce + 1,
  };
}
