import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileStub } from './types';

const invoke = vi.fn();
vi.mock('../bridge', async (original) => ({
  ...(await original<typeof import('../bridge')>()),
  invoke: (...args: unknown[]) => invoke(...args),
}));
const { hostCore } = await import('./core');

const stub = (name: string, family: string, extra: Partial<FileStub> = {}): FileStub =>
  ({ name, family, formatLabel: family, ...extra }) as FileStub;

describe('the family check', () => {
  beforeEach(() => invoke.mockReset());

  it('asks the core once per list of names and families, and again after a failure', async () => {
    invoke.mockResolvedValueOnce(null).mockResolvedValueOnce('不同类型');
    const pair = [stub('a.md', 'text'), stub('b.md', 'text')];
    expect(await hostCore.checkSameFamily(pair)).toBeNull();
    // The same fields on other records (a read version carries more): the kept answer.
    expect(
      await hostCore.checkSameFamily(pair.map((s) => stub(s.name, 'text', { size: 9 } as Partial<FileStub>))),
    ).toBeNull();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('check_same_family', {
      items: [
        { name: 'a.md', family: 'text', formatLabel: 'text' },
        { name: 'b.md', family: 'text', formatLabel: 'text' },
      ],
    });
    // Another family is another question.
    expect(await hostCore.checkSameFamily([stub('a.md', 'text'), stub('b.pdf', 'pdf')])).toBe('不同类型');
    expect(invoke).toHaveBeenCalledTimes(2);

    invoke.mockRejectedValueOnce('核心未响应').mockResolvedValueOnce(null);
    const other = [stub('c.md', 'text'), stub('d.md', 'text')];
    await expect(hostCore.checkSameFamily(other)).rejects.toBe('核心未响应');
    expect(await hostCore.checkSameFamily(other)).toBeNull();
    expect(invoke).toHaveBeenCalledTimes(4);
    expect(await hostCore.checkSameFamily([])).toBeNull();
    expect(invoke).toHaveBeenCalledTimes(4);
  });
});
