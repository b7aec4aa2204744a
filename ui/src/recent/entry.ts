// Recent comparison entries as plain values: building one from versions, reading the stored
// list back tolerantly, adding to it, and the labels the home screen shows for an entry.
//
// Invariants of every list these functions return: at most RECENT_LIMIT entries, newest
// `opened` first, no two entries with the same `id`. Nothing here throws on bad stored data;
// an element that does not fit is dropped on its own.

export type RecentFamily = 'folder' | 'text' | 'word' | 'presentation' | 'pdf' | 'image' | 'table';

export interface RecentVersion {
  name: string;
  path?: string;
  family: RecentFamily;
}

// Positions in `versions` of the left, right and base versions.
export interface RecentSelection {
  left: number;
  right: number;
  base: number;
}

export interface RecentEntry {
  id: string;
  title: string;
  versions: RecentVersion[];
  view: string;
  opened: number;
  selection?: RecentSelection;
}

export const RECENT_KEY = 'quillo.recent.v1';
export const RECENT_LIMIT = 20;
const MIN_VERSIONS = 2;
const MAX_VERSIONS = 5;

const SHORT_NAMES: Record<RecentFamily, string> = {
  folder: '文件夹',
  text: '文本',
  word: 'Word',
  pdf: 'PDF',
  presentation: 'PPT',
  table: '表格',
  image: '图片',
};

export function isRecentFamily(value: unknown): value is RecentFamily {
  return typeof value === 'string' && Object.hasOwn(SHORT_NAMES, value);
}

// A path that is present but empty counts as none: nothing can be read back from it.
export const hasPath = (version: RecentVersion): boolean =>
  typeof version.path === 'string' && version.path !== '';

function validSelection(selection: unknown, count: number): RecentSelection | undefined {
  if (typeof selection !== 'object' || selection === null) return undefined;
  const { left, right, base } = selection as Record<string, unknown>;
  const position = (value: unknown): value is number =>
    Number.isInteger(value) && (value as number) >= 0 && (value as number) < count;
  if (!position(left) || !position(right) || !position(base) || left === right) return undefined;
  return { left, right, base };
}

// Anything with a name, an optional path and a family; the order of `versions` is the
// title's order, but the id is the same for the same files in any order.
export function makeRecentEntry(
  versions: readonly { name: string; path?: string; family: string }[],
  view: string,
  opened: number = Date.now(),
  selection?: unknown,
): RecentEntry {
  const reduced = versions.map(({ name, path, family }) => {
    const kept: RecentVersion = { name, family: family as RecentFamily };
    if (typeof path === 'string') kept.path = path;
    return kept;
  });
  // Default sort compares UTF-16 code units, which is the order the id is defined by.
  const keys = reduced.map((v) => JSON.stringify([v.family, hasPath(v) ? v.path : v.name])).sort();
  const entry: RecentEntry = {
    id: JSON.stringify(keys),
    title: reduced.map((v) => v.name).join(' ⇄ '),
    versions: reduced,
    view,
    opened,
  };
  const kept = validSelection(selection, reduced.length);
  if (kept) entry.selection = kept;
  return entry;
}

function storedVersion(value: unknown): RecentVersion | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { name, path, family } = value as Record<string, unknown>;
  if (typeof name !== 'string' || !isRecentFamily(family)) return null;
  if (path !== undefined && typeof path !== 'string') return null;
  return path === undefined ? { name, family } : { name, path, family };
}

function storedEntry(value: unknown): RecentEntry | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { view, opened, versions, selection } = value as Record<string, unknown>;
  if (typeof view !== 'string' || typeof opened !== 'number' || !Number.isFinite(opened)) return null;
  if (!Array.isArray(versions) || versions.length < MIN_VERSIONS || versions.length > MAX_VERSIONS)
    return null;
  const kept = versions.map(storedVersion);
  if (kept.some((v) => v === null)) return null;
  return makeRecentEntry(kept as RecentVersion[], view, opened, selection);
}

// Newest first; Array.prototype.sort is stable, so equal times keep their order.
const newestFirst = (list: RecentEntry[]) => list.sort((a, b) => b.opened - a.opened).slice(0, RECENT_LIMIT);

// The stored text → a valid list. Missing, unparsable or non-list text is an empty list.
export function loadRecent(text: string | null | undefined): RecentEntry[] {
  if (text === null || text === undefined) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const entries = parsed.map(storedEntry).filter((entry): entry is RecentEntry => entry !== null);
  // Per id the greater `opened` wins, the earlier element on a tie; survivors keep their place.
  const winner = new Map<string, RecentEntry>();
  for (const entry of entries) {
    const seen = winner.get(entry.id);
    if (!seen || entry.opened > seen.opened) winner.set(entry.id, entry);
  }
  return newestFirst(entries.filter((entry) => winner.get(entry.id) === entry));
}

export function addRecent(list: readonly RecentEntry[], entry: RecentEntry): RecentEntry[] {
  return newestFirst([entry, ...list.filter((other) => other.id !== entry.id)]);
}

// "刚刚", "{m} 分钟前", "{h} 小时前" or "{d} 天前", from whole minutes since `opened`.
export function recentAgeLabel(opened: number, now: number = Date.now()): string {
  const minutes = Math.max(0, Math.floor((now - opened) / 60_000));
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes} 分钟前`;
  if (minutes < 24 * 60) return `${Math.floor(minutes / 60)} 小时前`;
  return `${Math.floor(minutes / (24 * 60))} 天前`;
}

// The distinct short family names of an entry's versions, in first-seen order.
export function recentFamilies(entry: RecentEntry): string {
  return [...new Set(entry.versions.map((v) => SHORT_NAMES[v.family]))].join(' / ');
}
