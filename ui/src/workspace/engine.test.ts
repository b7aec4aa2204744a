import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Version } from '../intake/types';

const invoke = vi.fn();
vi.mock('../bridge', async (original) => ({
  ...(await original<typeof import('../bridge')>()),
  invokeWithCode: (...args: unknown[]) => invoke(...args),
}));
const { hostEngine } = await import('./engine');

// The refusal as the transport hands it over: the user's text, recognised only by the code.
const released = { message: '这个版本的内容已释放，请重新导入', code: 'lines-not-held' };

const version = (id: string, lines: string[]) => ({ id, lines }) as unknown as Version;
const sidesSent = () => invoke.mock.calls.map(([, args]) => [args.left, args.right]);

describe('comparison sides name held versions by id', () => {
  beforeEach(() => invoke.mockReset());

  it('sends ids while the core holds the lines, the lines once it refuses, and lines from then on', async () => {
    const a = version('held-a', ['x']);
    const b = version('held-b', ['y']);
    const answer = (id: string) => ({ rows: [], changes: [{ sig: id }] });
    invoke.mockResolvedValueOnce(answer('first'));
    expect(await hostEngine.alignVersions(a, b, {} as never)).toEqual(answer('first'));

    invoke.mockRejectedValueOnce(released).mockResolvedValueOnce(answer('second'));
    expect(await hostEngine.alignVersions(a, b, {} as never)).toEqual(answer('second'));

    invoke.mockResolvedValueOnce(answer('third'));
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

  it.each([
    ['another failure', { message: '其他错误', code: null }],
    ['the same text without the code', { message: released.message, code: null }],
  ])('passes %s on as its message without a second call', async (_reason, failure) => {
    invoke.mockRejectedValueOnce(failure);
    await expect(hostEngine.alignVersions(version('c', []), version('d', []), {} as never)).rejects.toBe(
      failure.message,
    );
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it('answers a failed second call with its message', async () => {
    invoke.mockRejectedValueOnce(released).mockRejectedValueOnce({ message: '坏了', code: null });
    await expect(hostEngine.buildOverview([version('e', []), version('f', [])], 'e')).rejects.toBe('坏了');
  });
});

describe('a record that came with its first lines only', () => {
  beforeEach(() => invoke.mockReset());
  const slim = (id: string) => ({ id, lines: ['x'], lineCount: 3 }) as unknown as Version;

  it('is sent in full with the lines fetched first, never with the first lines alone', async () => {
    invoke
      .mockRejectedValueOnce(released) // align_versions by id
      .mockResolvedValueOnce({ lines: ['x', 'y', 'z'] }) // version_lines of slim-a
      .mockResolvedValueOnce({ rows: [], changes: [] }); // align_versions with the lines
    await hostEngine.alignVersions(slim('slim-a'), version('full-b', ['q']), {} as never);
    expect(invoke.mock.calls.map(([name]) => name)).toEqual([
      'align_versions',
      'version_lines',
      'align_versions',
    ]);
    expect(invoke.mock.calls[1][1]).toEqual({ id: 'slim-a', from: 0, count: 3 });
    expect(invoke.mock.calls[2][1].left).toEqual({ id: 'slim-a', lines: ['x', 'y', 'z'] });
  });

  it('gives the refusal of its lines as the message when the core released them', async () => {
    invoke.mockRejectedValueOnce(released).mockRejectedValueOnce(released);
    await expect(hostEngine.buildOverview([slim('slim-c'), version('d', [])], 'd')).rejects.toBe(
      released.message,
    );
    expect(invoke.mock.calls.map(([name]) => name)).toEqual(['build_overview', 'version_lines']);
  });
});

describe('a sheet text comes from the sheets the core holds', () => {
  beforeEach(() => invoke.mockReset());

  it('names the version and sheet, sends a record that carries its cells once released, and asks nothing without a sheet', async () => {
    const sheet = { name: 'Data', rows: [{ number: 1, cells: [] }] };
    const book = { id: 'book-a', sheets: [sheet] } as unknown as Version;
    invoke.mockResolvedValueOnce(['a,b']);
    expect(await hostEngine.sheetToLines(book, 'Data')).toEqual(['a,b']);
    invoke.mockRejectedValueOnce(released).mockResolvedValueOnce(['c,d']);
    expect(await hostEngine.sheetToLines(book, 'Data')).toEqual(['c,d']);
    expect(await hostEngine.sheetToLines(book, null)).toEqual([]);
    expect(invoke.mock.calls).toEqual([
      ['sheet_to_lines', { version: 'book-a', name: 'Data' }],
      ['sheet_to_lines', { version: 'book-a', name: 'Data' }],
      ['sheet_to_lines', { sheet, name: 'Data' }],
    ]);
  });
});
