// The disagreement summary of three to five versions: a sample of the overview's changed rows
// as the model's input, and its findings read back with their citations of those rows.
import { letterAt } from '../intake/letters';
import type { Overview, OverviewRow } from '../workspace/engineTypes';
import { extractObject } from './parse';

export const MAX_SAMPLED_ROWS = 48;
const MAX_TEXT = 240;

export interface Anchor {
  rowKey: string;
  label: string;
}

export interface SummaryInput {
  text: string;
  anchors: Record<string, Anchor>;
  // Changed rows, and how many of them were sent.
  total: number;
  count: number;
}

export interface Finding {
  topic: string;
  text: string;
  refs: string[];
}

// Longer texts (in UTF-16 code units) keep their first 239 units and an ellipsis.
export const shorten = (text: string): string =>
  text.length > MAX_TEXT ? `${text.slice(0, MAX_TEXT - 1)}…` : text;

// k of n indices spread evenly, the first and the last included.
export function sampleIndices(n: number, k = Math.min(MAX_SAMPLED_ROWS, n)): number[] {
  if (k <= 0) return [];
  if (k === 1) return [0];
  return Array.from({ length: k }, (_, i) => Math.floor((i * (n - 1)) / (k - 1) + 0.5));
}

const ACTIONS = { a: '新增', m: '修改', d: '删除' } as const;

function refOf(row: OverviewRow): { ref: string; label: string } {
  const line = row.baseLineIdx + 1;
  if (row.type === 'line') return { ref: `L${line}`, label: `第 ${line} 行` };
  return { ref: `I${line}`, label: line === 0 ? '文首新增' : `第 ${line} 行后新增` };
}

// `versionIds`: every version of the group in order, which gives each its letter.
export function buildSummaryInput(overview: Overview, versionIds: readonly string[]): SummaryInput {
  const letter = (id: string) => letterAt(versionIds.indexOf(id));
  const changed = overview.rows.filter((row) => row.changed);
  const anchors: Record<string, Anchor> = {};
  const rows = sampleIndices(changed.length).map((index) => {
    const row = changed[index];
    const { ref, label } = refOf(row);
    anchors[ref] = { rowKey: row.key, label };
    const changes = overview.otherIds.flatMap((id) => {
      const group = row.groups.find((g) => g.versionIds.includes(id));
      if (!group) return [];
      const range = row.insertRanges?.[id];
      return [
        {
          version: letter(id),
          ...(range ? { sourceLines: [range.start + 1, range.end] } : {}),
          action: ACTIONS[group.kind],
          text: group.kind === 'd' ? '' : shorten(group.text),
        },
      ];
    });
    return { ref, original: row.type === 'line' ? shorten(row.baseText) : '', changes };
  });
  const text = JSON.stringify({
    base: letter(overview.baseId),
    versions: overview.otherIds.map(letter),
    rows,
  });
  return { text, anchors, total: changed.length, count: rows.length };
}

export function parseSummary(answer: string, anchors: Record<string, Anchor>): Finding[] {
  const known = (ref: unknown): ref is string => typeof ref === 'string' && Object.hasOwn(anchors, ref);
  const findings: Finding[] = [];
  const list = extractObject(answer)?.findings;
  for (const item of Array.isArray(list) ? list : []) {
    if (item === null || typeof item !== 'object' || Array.isArray(item)) continue;
    const { topic, text, refs } = item as Record<string, unknown>;
    if (typeof text !== 'string' || !text.trim()) continue;
    findings.push({
      topic: typeof topic === 'string' ? topic.trim() : '',
      text: text.trim(),
      refs: [...new Set(Array.isArray(refs) ? refs.filter(known) : [])],
    });
  }
  if (findings.length > 0) return findings;
  const text = answer.trim();
  const cited = (text.match(/\b[LI]\d+\b/g) ?? []).filter(known);
  return [{ topic: '', text, refs: [...new Set(cited)] }];
}

// The findings as plain text for a report: topic, text and cited rows, one finding per
// paragraph.
export const summaryText = (findings: readonly Finding[], anchors: Record<string, Anchor>): string =>
  findings
    .map(({ topic, text, refs }) =>
      [topic, text, refs.map((ref) => anchors[ref].label).join('、')].filter(Boolean).join('\n'),
    )
    .join('\n\n');
