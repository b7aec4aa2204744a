import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('../bridge', async (original) => ({
  ...(await original<typeof import('../bridge')>()),
  invoke: (...args: unknown[]) => invoke(...args),
}));
const { deliver } = await import('../bridge/events');
const { READ_PROGRESS_EVENT, ticketedRead } = await import('./longRead');

describe('long reads under a ticket', () => {
  beforeEach(() => invoke.mockReset().mockResolvedValue(true));

  it('passes on the progress of its own ticket only, and gives the read up when aborted', async () => {
    const texts: (string | null)[] = [];
    const abandon = new AbortController();
    let ticket: string | undefined;
    let finish: (value: string) => void = () => undefined;
    const read = ticketedRead({ progress: (text) => texts.push(text), signal: abandon.signal }, (id) => {
      ticket = id;
      return new Promise<string>((resolve) => (finish = resolve));
    });
    expect(ticket).toMatch(/^read-/);
    deliver(READ_PROGRESS_EVENT, { read: ticket, text: '正在识别「a.pdf」第 1 / 2 页' });
    deliver(READ_PROGRESS_EVENT, { read: 'another-read', text: '正在识别「b.pdf」第 1 / 1 页' });
    deliver(READ_PROGRESS_EVENT, { read: ticket, text: null });
    expect(texts).toEqual(['正在识别「a.pdf」第 1 / 2 页', null]);

    abandon.abort();
    expect(invoke).toHaveBeenCalledWith('cancel_read', { read: ticket });
    finish('done');
    expect(await read).toBe('done');
    // Once the read has ended its ticket's events are nobody's.
    deliver(READ_PROGRESS_EVENT, { read: ticket, text: 'late' });
    expect(texts).toHaveLength(2);
  });

  it('starts nothing for an import already left, and runs without a ticket when no one listens', async () => {
    const left = new AbortController();
    left.abort();
    const run = vi.fn(async () => 'x');
    await expect(ticketedRead({ progress: () => undefined, signal: left.signal }, run)).rejects.toBeDefined();
    expect(run).not.toHaveBeenCalled();
    expect(await ticketedRead(undefined, async (id) => id)).toBeUndefined();
  });
});
