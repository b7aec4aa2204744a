// The redline blocks of one page pair, asked of the core and kept per pair. A pair's key holds
// both version ids and both page indices, and versions are never changed in place, so the key
// identifies the two pages' texts.
import { invoke } from '../bridge';
import { CoreCache } from '../workspace/coreCache';
import type { Redline } from '../workspace/engineTypes';
import { redlineSide, type RedlinePair } from './pageRedline';

export type PageRedlineSource = (pair: RedlinePair) => Promise<Redline>;

export const hostPageRedline: PageRedlineSource = (pair) =>
  invoke('build_redline_blocks', {
    key: pair.key,
    left: redlineSide(pair.before),
    right: redlineSide(pair.after),
    pageMode: true,
  });

// Enough for the pages of a long document in one window; the least recently used go first.
const PAGE_REDLINES = 4096;

export class PageRedlines {
  private readonly cache = new CoreCache<Redline>(PAGE_REDLINES);

  constructor(private readonly source: PageRedlineSource = hostPageRedline) {}

  peek(pair: RedlinePair): Redline | undefined {
    return this.cache.peek(pair.key);
  }

  get(pair: RedlinePair): Promise<Redline> {
    return this.cache.get(pair.key, () => this.source(pair));
  }
}

// The window's page redlines (each window runs its own page).
export const windowPageRedlines = new PageRedlines();
