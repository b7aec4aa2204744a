// The compare screen's controller: applies the `comparison` operations to the window's state,
// asks the core for the diffs they need (cached per input), and shows their toasts. The
// window owns the state; this only reads and replaces it.
import type { Version } from '../intake/types';
import {
  applyOverviewJump,
  baseVer,
  EXACT_AGAIN_TOAST,
  NO_OPTIONS,
  swapSides,
  SWAP_TOAST,
  type CompareOptions,
  type Comparison,
} from './comparison';
import { CoreCache } from './coreCache';
import {
  overviewInput,
  pairInput,
  pairKey,
  type ImageInput,
  type OverviewInput,
  type PairInput,
} from './derived';
import type { WorkspaceEngine } from './engine';
import type { ImageStats, Overview, OverviewRow, PairDiff, Redline } from './engineTypes';
import { stepChange, type Derived } from './stepping';

export interface WorkspaceHost {
  comparison(): Comparison | null;
  setComparison(next: Comparison): void;
  showToast(text: string): void;
}

export class Workspace {
  private readonly pairs = new CoreCache<PairDiff>();
  private readonly overviews = new CoreCache<Overview>(8);
  private readonly redlines = new CoreCache<Redline>(8);
  // Few: a difference picture is held by the core for as long as the window keeps its path.
  private readonly images = new CoreCache<ImageStats>(4);
  // Each overview jump gets a number; an answer for an older one is dropped.
  private jumpSerial = 0;

  constructor(
    private readonly host: WorkspaceHost,
    readonly engine: WorkspaceEngine,
  ) {}

  pair(input: PairInput): Promise<PairDiff> {
    return this.pairs.get(input.key, () => this.engine.alignVersions(input.left, input.right, input.options));
  }

  overview(input: OverviewInput): Promise<Overview> {
    return this.overviews.get(input.key, () => this.engine.buildOverview(input.versions, input.baseId));
  }

  redline(input: PairInput, diff: PairDiff): Promise<Redline> {
    return this.redlines.get(input.key, () =>
      this.engine.buildRedlineBlocks(input.key, input.left, input.right, diff),
    );
  }

  compareImages(input: ImageInput): Promise<ImageStats> {
    return this.images.get(input.key, () => this.engine.compareImages(input.left, input.right, input.diff));
  }

  peekImages(input: ImageInput): ImageStats | undefined {
    return this.images.peek(input.key);
  }

  // The answers already at hand for a state; what is still being computed reads as null.
  derivedNow(c: Comparison): Derived {
    const pin = pairInput(c);
    const oin = overviewInput(c);
    return {
      pairDiff: (pin && this.pairs.peek(pin.key)) ?? null,
      overview: (oin && this.overviews.peek(oin.key)) ?? null,
    };
  }

  peekPair(input: PairInput): PairDiff | undefined {
    return this.pairs.peek(input.key);
  }

  peekOverview(input: OverviewInput): Overview | undefined {
    return this.overviews.peek(input.key);
  }

  peekRedline(key: string): Redline | undefined {
    return this.redlines.peek(key);
  }

  update = (change: (c: Comparison) => Comparison): void => {
    const current = this.host.comparison();
    if (!current) return;
    const next = change(current);
    if (next !== current) this.host.setComparison(next);
  };

  stepChange = (delta: 1 | -1): void => {
    this.update((c) => stepChange(c, this.derivedNow(c), delta));
  };

  swap = (): void => {
    this.update(swapSides);
    this.host.showToast(SWAP_TOAST);
  };

  // Opens the base ↔ version pair, at the change an overview row maps to when one is given.
  jumpFromOverview = async (versionId: string, row?: OverviewRow): Promise<void> => {
    const c = this.host.comparison();
    if (!c) return;
    const base = baseVer(c);
    const target = c.versions.find((v) => v.id === versionId);
    if (!base || !target) return;
    const serial = ++this.jumpSerial;
    let changeIdx = 0;
    let optionsOff = false;
    if (row) {
      try {
        changeIdx = (await this.mapRow(base, target, row, c.options)) ?? -1;
        if (changeIdx < 0 && (c.options.ignoreSpace || c.options.ignoreCase)) {
          changeIdx = (await this.mapRow(base, target, row, NO_OPTIONS)) ?? -1;
          optionsOff = changeIdx >= 0;
        }
      } catch (error) {
        this.host.showToast(String(error));
        return;
      }
      if (changeIdx < 0) return;
    }
    if (serial !== this.jumpSerial) return;
    const jump = { baseId: base.id, targetId: target.id, changeIdx, rowKey: row?.key ?? null, optionsOff };
    this.update((current) => applyOverviewJump(current, jump));
    if (optionsOff) this.host.showToast(EXACT_AGAIN_TOAST);
  };

  private async mapRow(
    base: Version,
    target: Version,
    row: OverviewRow,
    options: CompareOptions,
  ): Promise<number | null> {
    const key = pairKey(base, target, options);
    const diff = await this.pairs.get(key, () => this.engine.alignVersions(base, target, options));
    return this.engine.findPairChange(row, target.id, diff);
  }
}

export { pairInput, overviewInput };
