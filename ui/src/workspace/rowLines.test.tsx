import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import type { AlignRow, PairDiff } from './engineTypes';
import { LineStore, lineStore, setLineFetcher, type FetchLines } from './lineStore';
import { MergedView } from './MergedView';
import { SideBySideView } from './SideBySideView';
import { textVersion } from './testing';
import { firstChunkLines, rowLines } from './useRowLines';

// Two 3,000-line sides, equal but for line 2,100 (index 2,099), which the left has and the right
// replaces: the current change sits in the row view's eleventh chunk.
const COUNT = 3000;
const side = (prefix: string) => Array.from({ length: COUNT }, (_, i) => `${prefix} ${i}`);
const leftText = side('L');
const rightText = side('R');
const rows: AlignRow[] = leftText.map((_, i) =>
  i === 2099
    ? { kind: 'm', leftIdx: i, rightIdx: i, changeIdx: 0 }
    : { kind: 's', leftIdx: i, rightIdx: i, changeIdx: null },
);
const diff: PairDiff = {
  rows,
  changes: [
    { index: 0, kind: 'mod', sig: '[2100]', rows: [2099], leftText: 'L 2099', rightText: 'R 2099' } as never,
  ],
};

function stores() {
  const asked: string[] = [];
  const fetchFrom =
    (all: string[]): FetchLines =>
    (id, from, count) => {
      asked.push(`${id}:${from}+${count}`);
      return Promise.resolve(all.slice(from, from + count));
    };
  const left = new LineStore(
    { ...textVersion('a', leftText.slice(0, 40)), lineCount: COUNT },
    fetchFrom(leftText),
  );
  const right = new LineStore(
    { ...textVersion('b', rightText.slice(0, 40)), lineCount: COUNT },
    fetchFrom(rightText),
  );
  return { left, right, asked };
}

const sideBySide = (lines: ReturnType<typeof rowLines>) =>
  renderToStaticMarkup(
    <SideBySideView
      diff={diff}
      leftLines={lines.left}
      rightLines={lines.right}
      rowLines={lines}
      active={0}
      flashNonce={0}
      sync
      onlyChanges={false}
      headings={false}
      versionsKey="a|b"
      onSelect={() => undefined}
    />,
  );

const merged = (lines: ReturnType<typeof rowLines>) =>
  renderToStaticMarkup(
    <MergedView
      diff={diff}
      leftLines={lines.left}
      rightLines={lines.right}
      rowLines={lines}
      active={0}
      flashNonce={0}
      changedLinesOnly={false}
      overview={null}
      versionIds={['a', 'b']}
      leftId="a"
      rightId="b"
      onSelect={() => undefined}
    />,
  );

describe('row views over lines fetched by range', () => {
  // What each view shows of the chunk: both sides of every row, or unchanged rows once (from the
  // right) and the change as its two lines.
  it.each([
    ['side by side', sideBySide, ['L 2000', 'R 2001', 'L 2099', 'R 2099', 'L 2199']],
    ['merged', merged, ['R 2000', 'L 2099', 'R 2099', 'R 2199']],
  ] as const)(
    '%s: draws the current change’s chunk only once its lines are here, with their text',
    async (_, view, texts) => {
      const { left, right, asked } = stores();
      const before = rowLines(left, right);
      const chunk = rows.slice(2000, 2200);
      expect(before.ready(chunk)).toBe(false);

      const waiting = view(before);
      // No row of the chunk is drawn without its text: neither the change nor its neighbours.
      expect(waiting.includes('data-first-of="0"')).toBe(false);
      expect(waiting.includes('2099')).toBe(false);
      expect(waiting.includes('data-drawn="1"')).toBe(false);

      before.request(chunk);
      await Promise.all([left.linesFor(2000, 200), right.linesFor(2000, 200)]);
      expect(asked).toEqual(['a:2000+1000', 'b:2000+1000']);
      const after = rowLines(left, right);
      expect(after.ready(chunk)).toBe(true);
      expect(after.complete).toBe(false);

      const drawn = view(after);
      expect(drawn.includes('data-first-of="0"')).toBe(true);
      for (const text of texts) expect(drawn.includes(`>${text}<`), text).toBe(true);
      // The rows of chunks whose lines are not here stay undrawn.
      expect(drawn.includes('1999')).toBe(false);
    },
  );

  it('has the current change’s chunk asked for before any view is drawn, and settles without a side', async () => {
    const asked: string[] = [];
    setLineFetcher((id, from, count) => {
      asked.push(`${id}:${from}+${count}`);
      if (id === 'gone') return Promise.reject('版本已释放');
      return Promise.resolve((id.startsWith('a') ? leftText : rightText).slice(from, from + count));
    });
    const slim = (id: string, all: string[]) => ({ ...textVersion(id, all.slice(0, 40)), lineCount: COUNT });
    try {
      const [a, b] = [slim('a', leftText), slim('b', rightText)];
      await firstChunkLines(a, b, diff, 0, false);
      expect(asked).toEqual(['a:2000+1000', 'b:2000+1000']);
      // A view drawn now draws the change with its text in its first render.
      expect(sideBySide(rowLines(lineStore(a), lineStore(b)))).toContain('>L 2099<');

      // With changed rows only, the chunk is the changed rows'.
      asked.length = 0;
      await firstChunkLines(slim('a2', leftText), slim('b2', rightText), diff, 0, true);
      expect(asked).toEqual(['a2:2000+1000', 'b2:2000+1000']);

      await expect(firstChunkLines(slim('gone', leftText), b, diff, 0, false)).resolves.toBeUndefined();
    } finally {
      setLineFetcher(null);
    }
  });
});
