// The visual check of a PDF pair's page pairs, as the window follows it: the core draws and
// compares the pairs with two pages one at a time (start_visual_check) and publishes every
// result so far as `quillo://visual-check` events naming the check. One check per window:
// when the versions or the list of pairs change, the running check is cancelled and a new one
// starts, and events of any other check are dropped, so a late result never reaches a newer
// list of pairs.
import { eventsReady, invoke, listen } from '../bridge';
import type { VisualStats } from '../pages/types';

export const VISUAL_CHECK_EVENT = 'quillo://visual-check';

export type VisualResult = VisualStats | 'failed';

// What a check has found so far: results by pair key (the map compare_pages takes back).
export interface VisualProgress {
  check: string;
  results: Readonly<Record<string, VisualResult>>;
  done: number;
  total: number;
  finished: boolean;
}

export interface CheckedPair {
  key: string;
  leftIndex: number | null;
  rightIndex: number | null;
}

export interface VisualCore {
  start(leftId: string, rightId: string, pairs: readonly CheckedPair[], check: string): Promise<unknown>;
  cancel(check: string): Promise<unknown>;
  listen(handler: (payload: unknown) => void): () => void;
}

export const hostVisualCore: VisualCore = {
  // The check starts once its results can reach the page (against the bridge, once the event
  // stream the listener opened is connected).
  start: async (left, right, pairs, check) => {
    await eventsReady();
    return invoke('start_visual_check', {
      left,
      right,
      pairs: pairs.map(({ key, leftIndex, rightIndex }) => ({ key, leftIndex, rightIndex })),
      check,
    });
  },
  cancel: (check) => invoke('cancel_visual_check', { check }),
  listen: (handler) => listen(VISUAL_CHECK_EVENT, handler),
};

// The pairs a check covers: those with a page on both sides.
const twoSided = (pairs: readonly CheckedPair[]) =>
  pairs.filter((pair) => pair.leftIndex !== null && pair.rightIndex !== null);

// A check is for two versions and one list of pairs; the pair keys hold the version ids and
// both page indices.
export const checkSubject = (leftId: string, rightId: string, pairs: readonly CheckedPair[]): string =>
  JSON.stringify([leftId, rightId, pairs.map((pair) => pair.key)]);

function readEvent(payload: unknown): VisualProgress | null {
  const event = payload as Partial<VisualProgress> | null;
  if (!event || typeof event.check !== 'string' || typeof event.results !== 'object' || !event.results)
    return null;
  return {
    check: event.check,
    results: { ...event.results },
    done: Number(event.done ?? 0),
    total: Number(event.total ?? 0),
    finished: event.finished === true,
  };
}

let sequence = 0;

export class VisualChecks {
  private current: { subject: string; progress: VisualProgress } | null = null;
  private readonly listeners = new Set<() => void>();
  private stopListening: (() => void) | null = null;

  constructor(private readonly core: VisualCore = hostVisualCore) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // The progress of the check of these pairs, started now unless it is the running one.
  ensure(leftId: string, rightId: string, pairs: readonly CheckedPair[]): VisualProgress {
    const subject = checkSubject(leftId, rightId, pairs);
    if (this.current?.subject === subject) return this.current.progress;
    this.stop();
    sequence += 1;
    const check = `visual-${Date.now().toString(36)}-${sequence}`;
    const checked = twoSided(pairs);
    const progress: VisualProgress = {
      check,
      results: {},
      done: 0,
      total: checked.length,
      finished: checked.length === 0,
    };
    this.current = { subject, progress };
    this.notify();
    if (checked.length === 0) return progress;
    this.stopListening ??= this.core.listen(this.receive);
    this.core.start(leftId, rightId, checked, check).catch(() => {
      // The whole run failed: every pair still without a result has failed.
      const now = this.current;
      if (now?.progress.check !== check) return;
      const results = { ...now.progress.results };
      for (const pair of checked) results[pair.key] ??= 'failed';
      this.publish({ ...now.progress, results, done: checked.length, finished: true });
    });
    return progress;
  }

  // The progress of the check of these pairs, if it is the running one.
  progress(leftId: string, rightId: string, pairs: readonly CheckedPair[]): VisualProgress | null {
    const current = this.current;
    return current?.subject === checkSubject(leftId, rightId, pairs) ? current.progress : null;
  }

  // Cancels the running check (the comparison went away).
  stop(): void {
    const running = this.current;
    this.current = null;
    this.unlisten();
    if (running && !running.progress.finished)
      void this.core.cancel(running.progress.check).catch(() => undefined);
  }

  private receive = (payload: unknown): void => {
    const event = readEvent(payload);
    const current = this.current;
    if (!event || !current || event.check !== current.progress.check || current.progress.finished) return;
    this.publish(event);
  };

  private publish(progress: VisualProgress): void {
    if (!this.current) return;
    this.current = { ...this.current, progress };
    if (progress.finished) this.unlisten();
    this.notify();
  }

  // No check runs: nothing to hear until the next one starts.
  private unlisten(): void {
    this.stopListening?.();
    this.stopListening = null;
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
