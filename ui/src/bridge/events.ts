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
  if (STREAMED_EVENTS.has(name)) streamListeners(+1);
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    listeners.get(name)?.delete(handler);
    if (STREAMED_EVENTS.has(name)) streamListeners(-1);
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

// Against quillo-bridge (a page served over http) the core's events arrive on the bridge's
// event stream. The stream is open only while something listens for those events (a visual
// check; a long read's progress is not followed there): a browser allows few open connections to one host, and every open page
// holding a stream would soon leave none for loading pages and calling the core.
const STREAMED_EVENTS = new Set(['quillo://visual-check']);
let streamOpener: (() => EventSource) | null = null;
let stream: EventSource | null = null;
let streamOpen: Promise<void> = Promise.resolve();
let streamed = 0;

// Resolves once events published from now on will reach this page: at once for the desktop
// host, which calls the page directly, and once the bridge's stream is connected otherwise
// (or has failed to connect). Work whose events must not be missed starts after it.
export function eventsReady(): Promise<void> {
  return streamOpen;
}

function streamListeners(change: number): void {
  streamed += change;
  if (streamed > 0 && !stream && streamOpener) {
    const opened = streamOpener();
    stream = opened;
    streamOpen = new Promise((resolve) => {
      opened.onopen = () => resolve();
      opened.onerror = () => resolve();
    });
    stream.onmessage = (message: MessageEvent) => {
      let event: { name?: unknown; payload?: unknown };
      try {
        event = JSON.parse(String(message.data)) as typeof event;
      } catch {
        return;
      }
      if (typeof event?.name === 'string') deliver(event.name, event.payload);
    };
  } else if (streamed === 0 && stream) {
    stream.close();
    stream = null;
    streamOpen = Promise.resolve();
  }
}

export function installHostEventEntry(target: Window = window): void {
  target.__quilloHostEvent = deliver;
  // The desktop host's own scheme and pages without a location have no event stream.
  const protocol = target.location?.protocol;
  if ((protocol === 'http:' || protocol === 'https:') && typeof EventSource === 'function') {
    streamOpener = () => new EventSource('/events');
    streamListeners(0);
  }
}
