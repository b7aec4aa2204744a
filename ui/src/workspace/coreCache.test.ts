import { describe, expect, it } from 'vitest';
import { CoreCache } from './coreCache';

describe('core answer cache', () => {
  it('computes once per key, answers finished keys at once, and forgets failures', async () => {
    const cache = new CoreCache<number>(2);
    let runs = 0;
    const compute = (value: number) => async () => {
      runs += 1;
      return value;
    };
    expect(await cache.get('a', compute(1))).toBe(1);
    expect(await cache.get('a', compute(99))).toBe(1);
    expect(cache.peek('a')).toBe(1);
    expect(runs).toBe(1);
    await expect(cache.get('bad', () => Promise.reject('无法比较'))).rejects.toBe('无法比较');
    expect(await cache.get('bad', compute(3))).toBe(3);
  });

  it('drops the least recently used answer beyond its capacity', async () => {
    const cache = new CoreCache<string>(2);
    await cache.get('a', async () => 'A');
    await cache.get('b', async () => 'B');
    cache.peek('a');
    await cache.get('c', async () => 'C');
    expect([cache.peek('a'), cache.peek('b'), cache.peek('c')]).toEqual(['A', undefined, 'C']);
  });
});
