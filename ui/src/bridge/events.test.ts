import { describe, expect, it, vi } from 'vitest';
import { deliver, eventsReady, installHostEventEntry, listen } from './events';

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

  it('takes events from the bridge event stream only for pages served over http, while they are listened for', async () => {
    const streams: {
      url: string;
      closed: boolean;
      onopen: (() => void) | null;
      onmessage: ((m: { data: string }) => void) | null;
    }[] = [];
    class FakeEventSource {
      onopen: (() => void) | null = null;
      onerror: (() => void) | null = null;
      onmessage: ((m: { data: string }) => void) | null = null;
      closed = false;
      constructor(readonly url: string) {
        streams.push(this);
      }
      close() {
        this.closed = true;
      }
    }
    vi.stubGlobal('EventSource', FakeEventSource);
    try {
      for (const location of [undefined, { protocol: 'quillo:' }, { protocol: 'file:' }])
        installHostEventEntry({ location } as unknown as Window);
      const early = listen('quillo://visual-check', () => undefined);
      expect(streams).toHaveLength(0);
      early();

      installHostEventEntry({ location: { protocol: 'http:' } } as unknown as Window);
      // Nothing listens for the core's events yet: no connection is held.
      const settings = listen('quillo://open-settings', () => undefined);
      expect(streams).toHaveLength(0);

      await eventsReady();
      const seen = vi.fn();
      const stopSeen = listen('quillo://visual-check', seen);
      const stopSecond = listen('quillo://visual-check', () => undefined);
      expect(streams.map((s) => s.url)).toEqual(['/events']);
      // Work whose events must arrive waits until the stream is connected.
      let ready = false;
      void eventsReady().then(() => (ready = true));
      await Promise.resolve();
      expect(ready).toBe(false);
      streams[0]!.onopen!();
      await Promise.resolve();
      expect(ready).toBe(true);
      const send = (data: string) => streams[0]!.onmessage!({ data });
      send('not json');
      send('{"payload":1}');
      send(JSON.stringify({ name: 'quillo://visual-check', payload: { done: 2 } }));
      expect(seen.mock.calls).toEqual([[{ done: 2 }]]);

      // The last listener gone, the stream is closed; stopping twice changes nothing.
      stopSeen();
      stopSeen();
      expect(streams[0]!.closed).toBe(false);
      stopSecond();
      expect(streams[0]!.closed).toBe(true);
      const again = listen('quillo://visual-check', () => undefined);
      expect(streams).toHaveLength(2);
      again();
      expect(streams[1]!.closed).toBe(true);
      settings();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
