import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Version } from '../intake/types';

const invoke = vi.fn();
vi.mock('../bridge', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const { hostEngine, LINES_NOT_HELD } = await import('./engine');

const version = (id: string, lines: string[]) => ({ id, lines }) as unknown as Version;
const sidesSent = () => invoke.mock.calls.map(([, args]) => [args.left, args.right]);

describe('comparison sides name held versions by id', () => {
  beforeEach(() => invoke.mockReset());

  it('sends ids while the core holds the lines, the lines once it refuses, and lines from then on', async () => {
    const a = version('held-a', ['x']);
    const b = version('held-b', ['y']);
    invoke.mockResolvedValueOnce('first');
    expect(await hostEngine.alignVersions(a, b, {} as never)).toBe('first');

    invoke.mockRejectedValueOnce(LINES_NOT_HELD).mockResolvedValueOnce('second');
    expect(await hostEngine.alignVersions(a, b, {} as never)).toBe('second');

    invoke.mockResolvedValueOnce('third');
    await hostEngine.alignVersions(a, b, {} as never);
    expect(sidesSent()).toEqual([
      [
        { id: 'held-a', heldLines: true },
        { id: 'held-b', heldLines: true },
      ],
      [
        { id: 'held-a', heldLines: true },
        { id: 'held-b', heldLines: true },
      ],
      [
        { id: 'held-a', lines: ['x'] },
        { id: 'held-b', lines: ['y'] },
      ],
      [
        { id: 'held-a', lines: ['x'] },
        { id: 'held-b', lines: ['y'] },
      ],
    ]);
  });

  it('passes any other refusal on without a second call', async () => {
    invoke.mockRejectedValueOnce('其他错误');
    await expect(hostEngine.alignVersions(version('c', []), version('d', []), {} as never)).rejects.toBe(
      '其他错误',
    );
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
