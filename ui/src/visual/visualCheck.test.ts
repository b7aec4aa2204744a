import { describe, expect, it } from 'vitest';
import { VisualChecks, type CheckedPair, type VisualCore } from './visualCheck';

const pair = (key: string, leftIndex: number | null, rightIndex: number | null): CheckedPair => ({
  key,
  leftIndex,
  rightIndex,
});
const PAIRS = [pair('p0', 0, 0), pair('p1', null, 1), pair('p2', 1, 2)];
const STATS = { width: 2, height: 2, changedPixels: 1, diffPercent: 25 };

// A core that records the checks started and cancelled, delivers events by hand and fails a
// start when told to.
function fakeCore(options: { failStart?: boolean } = {}) {
  const started: { check: string; pairs: readonly CheckedPair[] }[] = [];
  const cancelled: string[] = [];
  let handler: ((payload: unknown) => void) | null = null;
  const core: VisualCore = {
    start: async (_l, _r, pairs, check) => {
      started.push({ check, pairs });
      if (options.failStart) throw new Error('无法打开');
      return { check, total: pairs.length };
    },
    cancel: async (check) => cancelled.push(check),
    listen: (h) => {
      handler = h;
      return () => (handler = null);
    },
  };
  return {
    core,
    started,
    cancelled,
    send: (payload: unknown) => handler?.(payload),
    listening: () => handler !== null,
  };
}

describe('visual checks of a window', () => {
  it('listens for results only while a check runs', () => {
    const fake = fakeCore();
    const checks = new VisualChecks(fake.core);
    expect(fake.listening()).toBe(false);
    const { check } = checks.ensure('L', 'R', PAIRS);
    expect(fake.listening()).toBe(true);
    fake.send({ check, results: { p0: STATS, p2: 'failed' }, done: 2, total: 2, finished: true });
    expect(checks.progress('L', 'R', PAIRS)).toMatchObject({ done: 2, finished: true });
    expect(fake.listening()).toBe(false);
    // A new list of pairs starts a new check, heard until it is stopped.
    checks.ensure('L', 'R2', PAIRS);
    expect(fake.listening()).toBe(true);
    checks.stop();
    expect(fake.listening()).toBe(false);
  });

  it('checks only the pairs with two pages, once per list of pairs', () => {
    const fake = fakeCore();
    const checks = new VisualChecks(fake.core);
    const first = checks.ensure('L', 'R', PAIRS);
    expect(first).toMatchObject({ done: 0, total: 2, finished: false, results: {} });
    expect(checks.ensure('L', 'R', PAIRS)).toBe(first);
    expect(fake.started.map((s) => s.pairs.map((p) => p.key))).toEqual([['p0', 'p2']]);
  });

  it('takes the results of its own check and drops those of another or an older one', () => {
    const fake = fakeCore();
    const checks = new VisualChecks(fake.core);
    let notified = 0;
    checks.subscribe(() => (notified += 1));
    const old = checks.ensure('L', 'R', PAIRS).check;
    const fresh = checks.ensure('L', 'R2', PAIRS).check;
    // Each new check is announced.
    expect(notified).toBe(2);
    notified = 0;
    expect(fake.cancelled).toEqual([old]);
    fake.send({ check: old, results: { p0: STATS }, done: 1, total: 2, finished: false });
    fake.send({ check: 'someone-else', results: { p0: 'failed' }, done: 1, total: 2, finished: false });
    expect(notified).toBe(0);
    fake.send({ check: fresh, results: { p0: STATS }, done: 1, total: 2, finished: false });
    expect(checks.progress('L', 'R2', PAIRS)).toMatchObject({
      results: { p0: STATS },
      done: 1,
      finished: false,
    });
    expect(checks.progress('L', 'R', PAIRS)).toBeNull();
    fake.send({ check: fresh, results: { p0: STATS, p2: 'failed' }, done: 2, total: 2, finished: true });
    // A finished check takes nothing more and is not cancelled when left.
    fake.send({ check: fresh, results: {}, done: 0, total: 2, finished: false });
    expect(checks.progress('L', 'R2', PAIRS)?.results).toEqual({ p0: STATS, p2: 'failed' });
    checks.stop();
    expect(fake.cancelled).toEqual([old]);
    expect(notified).toBe(2);
  });

  it('a run that fails as a whole marks every pair still waiting as failed', async () => {
    const fake = fakeCore({ failStart: true });
    const checks = new VisualChecks(fake.core);
    checks.ensure('L', 'R', PAIRS);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(checks.progress('L', 'R', PAIRS)).toMatchObject({
      results: { p0: 'failed', p2: 'failed' },
      done: 2,
      finished: true,
    });
  });

  it('has nothing to check without pairs of two pages', () => {
    const fake = fakeCore();
    const checks = new VisualChecks(fake.core);
    expect(checks.ensure('L', 'R', [pair('p1', null, 0)])).toMatchObject({ total: 0, finished: true });
    expect(fake.started).toEqual([]);
  });
});
