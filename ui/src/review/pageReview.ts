// The texts and counts of the page review (PDF documents and decks): its header, the notes
// under it, the line of an empty list, and each listed page pair's line-change buttons. One
// mark per page pair, under the pair's key.
import type { ChangeBlock } from '../workspace/engineTypes';
import type { Judged } from './marks';
import type { Marks } from './types';

// The fields of a page pair and of the page comparison the panel reads.
export interface ReviewedPair {
  key: string;
  location: string;
  status: string;
  title: string;
  changed: boolean;
  missingText: boolean;
  visual?: unknown;
}

export interface ReviewedPages {
  pages: readonly ReviewedPair[];
  changes: readonly ReviewedPair[];
  visualPending: number;
}

export const visualFailed = (pair: ReviewedPair): boolean => pair.visual === 'failed';

export interface PageReviewHead {
  title: string;
  count: string;
  notes: { text: string; status: boolean }[];
}

export function pageReviewHead(record: ReviewedPages): PageReviewHead {
  const missing = record.pages.filter((pair) => pair.missingText).length;
  const failed = record.pages.filter(visualFailed).length;
  const changed = record.pages.filter((pair) => pair.changed).length;
  const review = missing > 0 || failed > 0;
  const notes: PageReviewHead['notes'] = [];
  if (missing > 0) notes.push({ text: `${missing} 组对照页缺少文字，需核对原件`, status: false });
  if (record.visualPending > 0)
    notes.push({ text: `还有 ${record.visualPending} 组页面正在核对外观，完成后可导出报告`, status: true });
  if (failed > 0) notes.push({ text: `${failed} 组页面未能核对外观，请查看原件`, status: false });
  return {
    title: review ? '页面审阅' : '页面改动',
    count: review ? `${changed} 页改动` : `${changed} 页`,
    notes,
  };
}

// Judged among the listed pairs: one mark per pair.
export function judgedPages(changes: readonly ReviewedPair[], marks: Marks): Judged {
  let ok = 0;
  let doubt = 0;
  for (const pair of changes) {
    if (marks[pair.key] === 'ok') ok += 1;
    else if (marks[pair.key] === 'doubt') doubt += 1;
  }
  return { total: changes.length, ok, doubt };
}

// The list's line when no pair is listed (null while checks are still running).
export function emptyPagesText(record: ReviewedPages): string | null {
  if (record.changes.length > 0 || record.visualPending > 0) return null;
  return record.pages.some((pair) => pair.visual !== undefined)
    ? '各页正文、外观和顺序相同'
    : '各页正文和顺序相同';
}

// A line change of the selected pair as its button reads: where, and what was added (else
// what was removed).
export function lineChangeLabel(change: ChangeBlock): string {
  const snippet = change.addedSnippet || change.removedSnippet || '';
  return `${change.lineLabel} · ${snippet}`;
}
