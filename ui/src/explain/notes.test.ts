import { describe, expect, it } from 'vitest';
import { excerptId, sha256Hex } from './keys';
import { addCachedNotes, type NoteItem } from './notes';

describe('addCachedNotes', () => {
  it('attaches answers by excerpt id, and older entries by their preset keys', async () => {
    const older = await sha256Hex(JSON.stringify(['openai', 'm1', 'review-2', 'c', 'd']));
    const cache = {
      generation: 'g',
      entries: [
        ['k1', '{"tag":"数据变更","impact":"变了"}'],
        ['k2', '纯文字'],
        ['k3', '{"tag":"数据变更","impact":"变了"}'],
        [older, '旧答案'],
      ] as [string, string][],
      excerpts: {
        k1: await excerptId('a', 'b'),
        k2: await excerptId('a', 'b'),
        k3: await excerptId('a', 'b'),
      },
    };
    const items: NoteItem[] = [
      { before: 'a', after: 'b', structural: false },
      { before: 'c', after: 'd', structural: false },
      { before: 'a', after: 'b', structural: true },
      { before: 'x', after: 'y', structural: false },
    ];
    await addCachedNotes(items, cache, [{ provider: 'openai', model: ' m1 ' }]);
    expect(items.map((item) => item.note)).toEqual([
      '数据变更\n实质影响 · 变了\n\n纯文字',
      '旧答案',
      undefined,
      undefined,
    ]);
  });
});
