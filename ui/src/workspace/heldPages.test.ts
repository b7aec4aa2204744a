import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Version } from '../intake/types';

const invoke = vi.fn();
vi.mock('../bridge', async (original) => ({
  ...(await original<typeof import('../bridge')>()),
  invokeWithCode: (...args: unknown[]) => invoke(...args),
}));
const { comparePages } = await import('./heldPages');
const { forgetHeld } = await import('./engine');

const released = { message: '这个版本的内容已释放，请重新导入', code: 'lines-not-held' };
const pdf = (id: string) => ({ id, family: 'pdf', pages: [{ lines: [id] }] }) as unknown as Version;
const deck = (id: string) =>
  ({ id, family: 'presentation', slides: [{ lines: [id] }] }) as unknown as Version;
const sent = () => invoke.mock.calls.map(([name, args]) => [name, args.left, args.right]);

describe('page comparisons name held versions by id', () => {
  beforeEach(() => invoke.mockReset());

  it('sends ids while the core holds the pages and the page lists once it refuses', async () => {
    invoke.mockResolvedValueOnce({ pages: [] });
    await comparePages(pdf('p-a'), pdf('p-b'), null, { k: 'failed' });
    invoke.mockRejectedValueOnce(released).mockResolvedValueOnce({ pages: [] });
    await comparePages(pdf('p-a'), pdf('p-b'), null);
    expect(sent()).toEqual([
      ['compare_pages', { id: 'p-a', heldPages: true }, { id: 'p-b', heldPages: true }],
      ['compare_pages', { id: 'p-a', heldPages: true }, { id: 'p-b', heldPages: true }],
      [
        'compare_pages',
        { id: 'p-a', family: 'pdf', pages: [{ lines: ['p-a'] }] },
        { id: 'p-b', family: 'pdf', pages: [{ lines: ['p-b'] }] },
      ],
    ]);
    expect(invoke.mock.calls[0]![1].visualResults).toEqual({ k: 'failed' });
  });

  it('sends a version in full once its held copy is forgotten (a refused page replacement)', async () => {
    forgetHeld('s-b');
    invoke.mockResolvedValueOnce({ pages: [] });
    await comparePages(deck('s-a'), deck('s-b'), { ignoreSpace: true, ignoreCase: false });
    expect(sent()).toEqual([
      [
        'compare_pages',
        { id: 's-a', heldPages: true },
        { id: 's-b', family: 'presentation', slides: [{ lines: ['s-b'] }] },
      ],
    ]);
  });

  it('passes another failure on as its message', async () => {
    invoke.mockRejectedValueOnce({ message: '页面列表无效', code: null });
    await expect(comparePages(pdf('p-c'), pdf('p-d'), null)).rejects.toBe('页面列表无效');
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
