import { describe, expect, it } from 'vitest';
import type { Version } from '../intake/types';
import { LINE_BLOCK, LineStore, type FetchLines } from './lineStore';
import { textVersion } from './testing';

const text = (count: number) => Array.from({ length: count }, (_, i) => `line ${i}`);

// A slim record of `count` lines carrying the first `given`, and a core that answers ranges of
// the full text (clipped as the core clips), recording each request; `hold` keeps answers back
// until released.
function slim(count: number, given: number, hold = false) {
  const all = text(count);
  const version: Version = { ...textVersion('v', all.slice(0, given)), lineCount: count };
  const asked: [number, number][] = [];
  const held: (() => void)[] = [];
  const fetch: FetchLines = (id, from, n) => {
    expect(id).toBe('v');
    asked.push([from, n]);
    const answer = () => all.slice(from, from + Math.min(n, 100000));
    if (!hold) return Promise.resolve(answer());
    return new Promise((resolve) => held.push(() => resolve(answer())));
  };
  const release = () => held.splice(0).forEach((go) => go());
  return { all, version, store: new LineStore(version, fetch), asked, release };
}

describe('LineStore', () => {
  it('fetches each block once and answers ranges clipped to the version', async () => {
    const { all, store, asked } = slim(2500, 40);
    expect(store.count).toBe(2500);
    expect(store.complete).toBe(false);
    expect(store.has(0, 40)).toBe(false); // the first block is not whole in the record

    const cases: [number, number, string[]][] = [
      [10, 5, all.slice(10, 15)],
      [990, 20, all.slice(990, 1010)], // across two blocks
      [2490, 100, all.slice(2490)], // past the end
      [2600, 10, []],
      [5, 0, []],
      [-3, 4, all.slice(0, 4)],
    ];
    for (const [from, count, expected] of cases) expect(await store.linesFor(from, count)).toEqual(expected);
    // Blocks 0, 1 and 2, each asked for once, however many ranges touched them.
    expect(asked).toEqual([
      [0, LINE_BLOCK],
      [1000, LINE_BLOCK],
      [2000, 500],
    ]);
    await store.linesFor(0, 2500);
    expect(asked).toHaveLength(3);
    expect(store.complete).toBe(true);
    expect(store.all()).toEqual(all);
  });

  it('gives a record that carries every line without asking the core', async () => {
    const asked: unknown[] = [];
    const version = { ...textVersion('v', ['a', 'b', 'c']), lineCount: 3 };
    const store = new LineStore(version, (...args) => (asked.push(args), Promise.resolve([])));
    expect(store.complete).toBe(true);
    expect(store.has(0, 3)).toBe(true);
    expect(await store.linesFor(1, 5)).toEqual(['b', 'c']);
    expect(await store.allLines()).toEqual(['a', 'b', 'c']);
    expect(asked).toEqual([]);
  });

  it('holds back rows whose lines arrive late, then notifies', async () => {
    const { all, store, release } = slim(1500, 40, true);
    let arrivals = 0;
    store.subscribe(() => arrivals++);
    const pending = store.linesFor(1200, 10);
    // A second ask for the same block waits on the first request.
    const again = store.linesFor(1100, 3);
    expect(store.has(1200, 10)).toBe(false);
    expect(store.lines[1200]).toBeUndefined();
    release();
    expect(await pending).toEqual(all.slice(1200, 1210));
    expect(await again).toEqual(all.slice(1100, 1103));
    expect(arrivals).toBe(1);
    expect(store.has(1000, 500)).toBe(true);
    expect(store.has(0, 1)).toBe(false);
  });

  it('fetches the whole list once, in requests the core accepts, awaiting blocks already asked for', async () => {
    const { all, store, asked, release } = slim(250_500, 40, true);
    const block = store.linesFor(150_000, 10); // block 150 is on its way
    const whole = store.allLines();
    const twice = store.allLines();
    release();
    await block;
    const lines = await whole;
    expect(await twice).toBe(lines);
    expect(lines).toEqual(all);
    expect(store.all()).toBe(lines);
    expect(asked).toEqual([
      [150_000, 1000],
      [0, 100_000],
      [100_000, 50_000],
      [151_000, 99_500], // 100 blocks, the last one short
    ]);
  });

  it('refuses a short answer rather than showing holes as empty lines, and asks again later', async () => {
    const all = text(1200);
    let short = true;
    const version = { ...textVersion('v', []), lineCount: 1200 };
    const store = new LineStore(version, (_id, from, n) =>
      Promise.resolve(all.slice(from, from + n - (short ? 1 : 0))),
    );
    await expect(store.linesFor(0, 10)).rejects.toBe('版本的内容未能全部载入');
    expect(store.has(0, 10)).toBe(false);
    await expect(store.allLines()).rejects.toBe('版本的内容未能全部载入');
    short = false;
    expect(await store.allLines()).toEqual(all);
  });

  it('passes the core refusal of a released version on, and keeps it to show until lines arrive', async () => {
    const version = { ...textVersion('v', []), lineCount: 5 };
    let released = true;
    const store = new LineStore(version, () =>
      released
        ? Promise.reject('这个版本的内容已释放，请重新导入')
        : Promise.resolve(['a', 'b', 'c', 'd', 'e']),
    );
    let told = 0;
    store.subscribe(() => told++);
    await expect(store.allLines()).rejects.toBe('这个版本的内容已释放，请重新导入');
    await expect(store.linesFor(0, 2)).rejects.toBe('这个版本的内容已释放，请重新导入');
    expect(store.failure).toBe('这个版本的内容已释放，请重新导入');
    expect(told).toBe(2);
    expect(store.complete).toBe(false);
    released = false;
    expect(await store.linesFor(0, 2)).toEqual(['a', 'b']);
    expect(store.failure).toBeNull();
  });
});
