// Which panel the review sidebar shows, and the texts the change list derives from the state.
import { activeFamily, currentMode, type Comparison } from '../workspace/comparison';
import type { ChangeBlock } from '../workspace/engineTypes';

export type Panel = 'images' | 'cells' | 'pages' | 'overview' | 'changes';

// In this order: pictures, workbook cells (outside the plain text view), pages, the overview
// (when it has arrived), everything else the change list.
export function choosePanel(c: Comparison, hasOverview: boolean): Panel {
  const family = activeFamily(c);
  if (family === 'image') return 'images';
  if (family === 'table' && currentMode(c) !== 'plain') return 'cells';
  if (family === 'pdf' || family === 'presentation') return 'pages';
  if (c.textMode === 'ov' && hasOverview) return 'overview';
  return 'changes';
}

// Every panel but the picture statistics ends with the report foot.
export function hasReportFoot(panel: Panel): boolean {
  return panel !== 'images';
}

const TAG_WORDS: Record<string, string> = { punct: '标点调整', whitespace: '空白变动', rewrite: '整行改写' };
const KIND_WORDS = { m: '修改', a: '新增', d: '删除' } as const;
export const KIND_SYMBOLS = { m: '~', a: '+', d: '−' } as const;

export function kindWord(change: Pick<ChangeBlock, 'kind' | 'changeTag'>): string {
  return TAG_WORDS[change.changeTag] ?? KIND_WORDS[change.kind];
}

export interface SnippetLines {
  removed: string | null;
  added: string | null;
}

// Deletions show what was removed, additions what was added; a modification shows each side
// that has a non-empty snippet.
export function snippetLines(change: ChangeBlock): SnippetLines {
  if (change.kind === 'd') return { removed: change.removedSnippet ?? change.leftText, added: null };
  if (change.kind === 'a') return { removed: null, added: change.addedSnippet ?? change.rightText };
  return {
    removed: change.removedSnippet ? change.removedSnippet : null,
    added: change.addedSnippet ? change.addedSnippet : null,
  };
}

export const FILTER_TABS = [
  ['all', '全部'],
  ['m', '修改'],
  ['a', '新增'],
  ['d', '删除'],
] as const;

export function filterCounts(changes: readonly ChangeBlock[]): Record<'all' | 'm' | 'a' | 'd', number> {
  const counts = { all: changes.length, m: 0, a: 0, d: 0 };
  for (const change of changes) counts[change.kind] += 1;
  return counts;
}

// The change list's foot: unjudged changes left (with the link), or the reviewed total.
export function footText(total: number, ok: number, doubt: number): { text: string; unjudged: boolean } {
  const left = total - ok - doubt;
  if (left > 0) return { text: `还有 ${left} 处未判断`, unjudged: true };
  return { text: `${total} 处已审（认可 ${ok} · 存疑 ${doubt}）`, unjudged: false };
}
