// The folder screen's list as plain functions: which rows show, how they are paged, what each
// row says and where it lives, and the sidebar's counts.
import type { FolderSource } from '../intake/types';
import type { FolderEntry, FolderStatus } from './types';

// Long trees stay responsive: the list draws one page of rows at a time.
export const ROWS_PER_PAGE = 100;

export const STATUS_WORD: Record<FolderStatus, string> = {
  added: '新增',
  removed: '删除',
  modified: '修改',
  same: '相同',
  unchecked: '待核对',
};

// The order the sidebar counts the statuses in.
export const STATUS_ORDER: readonly FolderStatus[] = ['added', 'removed', 'modified', 'same', 'unchecked'];

export const FOLDER_TEXT = {
  comparing: '正在比较文件夹…',
  retry: '重试',
  allSame: '已比较的项目全部相同',
  bothEmpty: '两个文件夹均为空',
  onlyChanges: '只看改动',
  previous: '上一页',
  next: '下一页',
  reselect: '请重新选择两个文件夹',
  filesOnlyNote: '此浏览器文件选择器仅提供文件，空目录未计入。',
} as const;

export function visibleRows(rows: readonly FolderEntry[], onlyChanges: boolean): readonly FolderEntry[] {
  return onlyChanges ? rows.filter((row) => row.status !== 'same') : rows;
}

// Never 0, so "1 / 1" is the pager of an empty list.
export function pageCount(visible: number): number {
  return Math.max(1, Math.ceil(visible / ROWS_PER_PAGE));
}

export function clampPage(page: number, visible: number): number {
  return Math.min(Math.max(1, Math.trunc(page) || 1), pageCount(visible));
}

// `page` is 1-based, as the pager shows it.
export function pageRows(visible: readonly FolderEntry[], page: number): readonly FolderEntry[] {
  const start = (clampPage(page, visible.length) - 1) * ROWS_PER_PAGE;
  return visible.slice(start, start + ROWS_PER_PAGE);
}

export function showsPager(visible: number): boolean {
  return visible > ROWS_PER_PAGE;
}

// What the list says instead of rows, if anything.
export function emptyText(rows: readonly FolderEntry[], visible: readonly FolderEntry[]): string | null {
  if (rows.length === 0) return FOLDER_TEXT.bothEmpty;
  if (visible.length === 0) return FOLDER_TEXT.allSame;
  return null;
}

export function statusCounts(rows: readonly FolderEntry[]): Record<FolderStatus, number> {
  const counts: Record<FolderStatus, number> = { added: 0, removed: 0, modified: 0, same: 0, unchecked: 0 };
  for (const row of rows) counts[row.status] += 1;
  return counts;
}

// The sidebar's lines: every status, 待核对 only when there is any.
export function countLines(
  rows: readonly FolderEntry[],
): { status: FolderStatus; word: string; count: number }[] {
  const counts = statusCounts(rows);
  return STATUS_ORDER.filter((status) => status !== 'unchecked' || counts.unchecked > 0).map((status) => ({
    status,
    word: STATUS_WORD[status],
    count: counts[status],
  }));
}

// A removed entry lives only in folder A; every other entry is shown as B's.
export function owningFolder(pair: readonly [FolderSource, FolderSource], entry: FolderEntry): FolderSource {
  return entry.status === 'removed' ? pair[0] : pair[1];
}

export function joinPath(folder: string, relative: string): string {
  return folder.endsWith('/') ? folder + relative : `${folder}/${relative}`;
}

export function entryTooltip(pair: readonly [FolderSource, FolderSource], entry: FolderEntry): string {
  const folder = owningFolder(pair, entry);
  return joinPath(folder.path ?? folder.name, entry.path);
}
