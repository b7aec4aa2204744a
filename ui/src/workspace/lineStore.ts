// The lines of a version the page holds. A big text's record comes with its line count and its
// first lines only (`linesUpTo`); the core keeps the others under the version's id and answers
// them by range (`version_lines`). The store fetches them in blocks, once each: the row views
// ask for the blocks of the chunks they draw, and what needs the whole text (find, the
// redline, the overview's fallback) awaits `allLines` first, so nothing works on a part of it.
import { invokeWithCode, failureMessage } from '../bridge';
import type { Version } from '../intake/types';

// Lines per request: a drawn chunk of 200 rows needs one or two blocks.
export const LINE_BLOCK = 1000;
// The core answers at most this many lines per request.
const MAX_PER_REQUEST = 100000;

export type FetchLines = (id: string, from: number, count: number) => Promise<string[]>;

const hostFetch: FetchLines = (id, from, count) =>
  invokeWithCode<{ lines: string[] }>('version_lines', { id, from, count }).then(
    (answer) => answer.lines,
    (failure: unknown) => {
      throw failureMessage(failure);
    },
  );

// Whether the record carries every line of its version.
export const hasAllLines = (v: Version): boolean =>
  v.lineCount === undefined || (v.lines?.length ?? 0) >= v.lineCount;

export class LineStore {
  readonly count: number;
  // Sparse until every block has arrived; never replaced, so views can read it as it fills.
  readonly lines: string[];
  private readonly arrived: boolean[];
  private missing: number;
  private readonly pending = new Map<number, Promise<void>>();
  private whole: Promise<string[]> | null = null;
  private readonly listeners = new Set<() => void>();
  // The message of the last request that failed (a released version), until one succeeds.
  failure: string | null = null;

  constructor(
    readonly version: Version,
    private readonly fetch: FetchLines,
  ) {
    const given = version.lines ?? [];
    this.count = version.lineCount ?? given.length;
    const blocks = Math.ceil(this.count / LINE_BLOCK);
    this.lines = given.length >= this.count ? given : new Array<string>(this.count);
    this.arrived = new Array<boolean>(blocks).fill(given.length >= this.count);
    if (given.length < this.count) {
      given.forEach((line, i) => (this.lines[i] = line));
      // Blocks the record filled whole need no request.
      for (let b = 0; (b + 1) * LINE_BLOCK <= given.length; b++) this.arrived[b] = true;
    }
    this.missing = this.arrived.filter((done) => !done).length;
  }

  get complete(): boolean {
    return this.missing === 0;
  }

  // Whether lines [from, from + count) (clipped to the version) are here.
  has(from: number, count: number): boolean {
    const [first, last] = this.blocks(from, count);
    for (let b = first; b <= last; b++) if (!this.arrived[b]) return false;
    return true;
  }

  // Lines [from, from + count), clipped to the version's lines.
  async linesFor(from: number, count: number): Promise<string[]> {
    const [first, last] = this.blocks(from, count);
    const waits: Promise<void>[] = [];
    for (let b = first; b <= last; b++) if (!this.arrived[b]) waits.push(this.block(b));
    await Promise.all(waits);
    const start = Math.max(0, Math.min(from, this.count));
    return this.lines.slice(start, Math.min(this.count, start + Math.max(0, count)));
  }

  // Every line, fetched once (in requests the core accepts); the same list as `lines`.
  allLines(): Promise<string[]> {
    if (this.complete) return Promise.resolve(this.lines);
    this.whole ??= this.fetchAll().catch((error: unknown) => {
      this.whole = null;
      throw error;
    });
    return this.whole;
  }

  // Every line when all have arrived, else null.
  all(): string[] | null {
    return this.complete ? this.lines : null;
  }

  // Called whenever lines arrive.
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  private blocks(from: number, count: number): [number, number] {
    const start = Math.max(0, Math.min(from, this.count));
    const end = Math.min(this.count, start + Math.max(0, count));
    if (end <= start) return [0, -1];
    return [Math.floor(start / LINE_BLOCK), Math.floor((end - 1) / LINE_BLOCK)];
  }

  private block(b: number): Promise<void> {
    let wait = this.pending.get(b);
    if (!wait) {
      const from = b * LINE_BLOCK;
      wait = this.fetch(this.version.id, from, Math.min(LINE_BLOCK, this.count - from))
        .then((lines) => this.fill(from, lines, b, b))
        .catch((error: unknown) => this.fail(error))
        .finally(() => this.pending.delete(b));
      this.pending.set(b, wait);
    }
    return wait;
  }

  private async fetchAll(): Promise<string[]> {
    // Runs of missing blocks, each asked for in as few requests as the core allows; blocks
    // already on their way are awaited, not asked again.
    const waits: Promise<void>[] = [];
    const blocks = this.arrived.length;
    const perRequest = MAX_PER_REQUEST / LINE_BLOCK;
    for (let b = 0; b < blocks;) {
      if (this.arrived[b]) {
        b++;
        continue;
      }
      const ongoing = this.pending.get(b);
      if (ongoing) {
        waits.push(ongoing);
        b++;
        continue;
      }
      let end = b;
      while (end < blocks && end - b < perRequest && !this.arrived[end] && !this.pending.has(end)) end++;
      const from = b * LINE_BLOCK;
      const count = Math.min(this.count, end * LINE_BLOCK) - from;
      const first = b;
      const last = end - 1;
      const wait = this.fetch(this.version.id, from, count)
        .then((lines) => this.fill(from, lines, first, last))
        .catch((error: unknown) => this.fail(error))
        .finally(() => {
          for (let i = first; i <= last; i++) this.pending.delete(i);
        });
      for (let i = first; i <= last; i++) this.pending.set(i, wait);
      waits.push(wait);
      b = end;
    }
    await Promise.all(waits);
    if (!this.complete) throw '版本的内容未能全部载入';
    return this.lines;
  }

  private fail(error: unknown): never {
    this.failure = String(error);
    this.listeners.forEach((listener) => listener());
    throw error;
  }

  private fill(from: number, lines: string[], first: number, last: number) {
    const expected = Math.min(this.count, (last + 1) * LINE_BLOCK) - from;
    // A short answer would leave holes that read as empty lines: refused, so nothing shows them.
    if (lines.length !== expected) throw '版本的内容未能全部载入';
    this.failure = null;
    for (let i = 0; i < lines.length; i++) this.lines[from + i] = lines[i];
    for (let b = first; b <= last; b++) {
      if (this.arrived[b]) continue;
      this.arrived[b] = true;
      this.missing--;
    }
    this.listeners.forEach((listener) => listener());
  }
}

const stores = new WeakMap<Version, LineStore>();
let fetcher: FetchLines = hostFetch;

// The store of a version record (one per record).
export function lineStore(version: Version): LineStore {
  let store = stores.get(version);
  if (!store) stores.set(version, (store = new LineStore(version, fetcher)));
  return store;
}

// Every line of the version: at once when the record carries them.
export const allLines = (version: Version): Promise<string[]> =>
  hasAllLines(version) ? Promise.resolve(version.lines ?? []) : lineStore(version).allLines();

// Tests give the stores their own source of lines.
export function setLineFetcher(fetch: FetchLines | null): void {
  fetcher = fetch ?? hostFetch;
}
