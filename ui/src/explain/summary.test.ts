import { describe, expect, it } from 'vitest';
import type { Overview, OverviewRow } from '../workspace/engineTypes';
import { buildSummaryInput, parseSummary, sampleIndices, summaryText } from './summary';

const KEY = '["a","b","c","d"]';

function lineRow(index: number, groups: OverviewRow['groups'], baseText = `line ${index + 1}`): OverviewRow {
  return {
    key: `${KEY}:line:${index}`,
    type: 'line',
    baseLineIdx: index,
    baseText,
    isHeading: false,
    changed: groups.length > 0,
    statuses: {},
    groups,
  };
}

function overview(rows: OverviewRow[]): Overview {
  return {
    baseId: 'a',
    otherIds: ['c', 'b', 'd'],
    rows,
    changedLineCount: 0,
    insertBlockCount: 0,
    allChangedCount: 0,
    perVersionChangeCount: {},
  };
}

describe('sampleIndices', () => {
  it('spreads the sample evenly, first and last included, halves going up', () => {
    expect(sampleIndices(1)).toEqual([0]);
    expect(sampleIndices(5, 3)).toEqual([0, 2, 4]);
    expect(sampleIndices(4, 3)).toEqual([0, 2, 3]);
    const hundred = sampleIndices(100);
    expect(hundred).toHaveLength(48);
    expect([hundred[0], hundred[47]]).toEqual([0, 99]);
    expect(new Set(hundred).size).toBe(48);
  });
});

describe('buildSummaryInput', () => {
  it('writes the rows with letters, actions, ranges and shortened texts', () => {
    const long = '长'.repeat(300);
    const rows: OverviewRow[] = [
      lineRow(0, []),
      {
        key: `${KEY}:ins:-1`,
        type: 'insert',
        baseLineIdx: -1,
        baseText: '文首之前，其他版本在此新增',
        isHeading: false,
        changed: true,
        statuses: {},
        groups: [{ key: 'g', kind: 'a', versionIds: ['d'], text: '新段\n两行' }],
        insertRanges: { d: { start: 0, end: 2 } },
      },
      lineRow(
        1,
        [
          { key: 'm', kind: 'm', versionIds: ['b', 'c'], text: 'new' },
          { key: 'd', kind: 'd', versionIds: ['d'], text: '删除了这一行' },
        ],
        long,
      ),
      {
        ...lineRow(2, []),
        type: 'insert',
        key: `${KEY}:ins:2`,
        changed: true,
        groups: [{ key: 'a', kind: 'a', versionIds: ['b'], text: 'x' }],
        insertRanges: { b: { start: 4, end: 5 } },
      },
    ];
    const input = buildSummaryInput(overview(rows), ['a', 'b', 'c', 'd']);
    expect(JSON.parse(input.text)).toEqual({
      base: 'A',
      versions: ['C', 'B', 'D'],
      rows: [
        {
          ref: 'I0',
          original: '',
          changes: [{ version: 'D', sourceLines: [1, 2], action: '新增', text: '新段\n两行' }],
        },
        {
          ref: 'L2',
          original: `${'长'.repeat(239)}…`,
          changes: [
            { version: 'C', action: '修改', text: 'new' },
            { version: 'B', action: '修改', text: 'new' },
            { version: 'D', action: '删除', text: '' },
          ],
        },
        {
          ref: 'I3',
          original: '',
          changes: [{ version: 'B', sourceLines: [5, 5], action: '新增', text: 'x' }],
        },
      ],
    });
    expect(input.text).not.toContain(' "');
    expect(input.anchors).toEqual({
      I0: { rowKey: `${KEY}:ins:-1`, label: '文首新增' },
      L2: { rowKey: `${KEY}:line:1`, label: '第 2 行' },
      I3: { rowKey: `${KEY}:ins:2`, label: '第 3 行后新增' },
    });
    expect([input.count, input.total]).toEqual([3, 3]);
  });

  it('sends 48 of 100 changed rows, and a single changed row once', () => {
    const edit = [{ key: 'm', kind: 'm' as const, versionIds: ['b'], text: 'x' }];
    const many = buildSummaryInput(overview(Array.from({ length: 100 }, (_, i) => lineRow(i, edit))), [
      'a',
      'b',
    ]);
    expect([many.count, many.total]).toEqual([48, 100]);
    const refs = (JSON.parse(many.text) as { rows: { ref: string }[] }).rows.map((row) => row.ref);
    expect([refs[0], refs[47]]).toEqual(['L1', 'L100']);
    const one = buildSummaryInput(overview([lineRow(0, []), lineRow(1, edit)]), ['a', 'b']);
    expect((JSON.parse(one.text) as { rows: unknown[] }).rows).toHaveLength(1);
    expect([one.count, one.total]).toEqual([1, 1]);
  });
});

describe('parseSummary', () => {
  const anchors = {
    L12: { rowKey: 'k12', label: '第 12 行' },
    I0: { rowKey: 'k0', label: '文首新增' },
  };

  it('keeps findings with text, known refs once each, and drops the rest', () => {
    const answer =
      '```json\n{"findings":[{"topic":" 版本 B 的立场 ","text":"收紧","refs":["L12","L99","L12",3]},' +
      '{"topic":"x","text":"  "},"bad",{"text":"只有结论","refs":"L12",},]}\n```';
    const findings = parseSummary(answer, anchors);
    expect(findings).toEqual([
      { topic: '版本 B 的立场', text: '收紧', refs: ['L12'] },
      { topic: '', text: '只有结论', refs: [] },
    ]);
    expect(summaryText(findings, anchors)).toBe('版本 B 的立场\n收紧\n第 12 行\n\n只有结论');
  });

  it('falls back to the whole answer, citing only refs that were sent', () => {
    expect(parseSummary(' 见 L12 与 L999，以及 XL12、I0。 ', anchors)).toEqual([
      { topic: '', text: '见 L12 与 L999，以及 XL12、I0。', refs: ['L12', 'I0'] },
    ]);
  });
});
