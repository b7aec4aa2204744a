import { describe, expect, it, vi } from 'vitest';
import { deliver, installHostEventEntry, listen } from './events';

describe('host events', () => {
  it('delivers to every listener of the name until it unsubscribes', () => {
    const a = vi.fn();
    const b = vi.fn();
    const other = vi.fn();
    const stopA = listen('quillo://open-settings', a);
    listen('quillo://open-settings', b);
    listen('quillo://drag-drop', other);

    deliver('quillo://open-settings', null);
    stopA();
    deliver('quillo://open-settings', null);

    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(2);
    expect(other).not.toHaveBeenCalled();
  });

  it('keeps delivering when one listener throws', () => {
    const after = vi.fn();
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    listen('quillo://boom', () => {
      throw new Error('listener fault');
    });
    listen('quillo://boom', after);
    deliver('quillo://boom', { x: 1 });
    expect(after).toHaveBeenCalledWith({ x: 1 });
    spy.mockRestore();
  });

  it('installs the global entry the host calls', () => {
    const target = {} as Window;
    installHostEventEntry(target);
    const seen = vi.fn();
    listen('quillo://ping', seen);
    target.__quilloHostEvent!('quillo://ping', 5);
    expect(seen).toHaveBeenCalledWith(5);
  });

  it('takes events from the bridge event stream only for pages served over http', () => {
    const streams: { url: string; onmessage: ((m: { data: string }) => void) | null }[] = [];
    class FakeEventSource {
      onmessage: ((m: { data: string }) => void) | null = null;
      constructor(readonly url: string) {
        streams.push(this);
      }
    }
    vi.stubGlobal('EventSource', FakeEventSource);
    try {
      for (const location of [undefined, { protocol: 'quillo:' }, { protocol: 'file:' }])
        installHostEventEntry({ location } as unknown as Window);
      expect(streams).toHaveLength(0);

      installHostEventEntry({ location: { protocol: 'http:' } } as unknown as Window);
      expect(streams.map((s) => s.url)).toEqual(['/events']);
      const seen = vi.fn();
      listen('quillo://visual-check', seen);
      const send = (data: string) => streams[0]!.onmessage!({ data });
      send('not json');
      send('{"payload":1}');
      send(JSON.stringify({ name: 'quillo://visual-check', payload: { done: 2 } }));
      expect(seen.mock.calls).toEqual([[{ done: 2 }]]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
