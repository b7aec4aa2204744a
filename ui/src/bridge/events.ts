// Host → page events. The desktop host evaluates `window.__quilloHostEvent(name, payload)`;
// each name has its own set of listeners, and a listener can be removed again.

export type EventHandler = (payload: unknown) => void;

const listeners = new Map<string, Set<EventHandler>>();

export function listen(name: string, handler: EventHandler): () => void {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  set.add(handler);
  return () => {
    listeners.get(name)?.delete(handler);
  };
}

export function deliver(name: string, payload: unknown): void {
  for (const handler of [...(listeners.get(name) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`quillo event ${name}:`, error);
    }
  }
}

declare global {
  interface Window {
    __quilloHostEvent?: (name: string, payload: unknown) => void;
  }
}

export function installHostEventEntry(target: Window = window): void {
  target.__quilloHostEvent = deliver;
  // Against quillo-bridge the host's events arrive on its event stream instead (a page served
  // over http); the desktop host's own scheme and pages without a location have none.
  const protocol = target.location?.protocol;
  if ((protocol === 'http:' || protocol === 'https:') && typeof EventSource === 'function') {
    const stream = new EventSource('/events');
    stream.onmessage = (message: MessageEvent) => {
      let event: { name?: unknown; payload?: unknown };
      try {
        event = JSON.parse(String(message.data)) as typeof event;
      } catch {
        return;
      }
      if (typeof event?.name === 'string') deliver(event.name, event.payload);
    };
  }
}
