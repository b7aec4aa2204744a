// The page comparison of two versions as the workspace asks for it: the core holds the pages of
// the versions it read, so a side names its version by id, and is sent in full once the core
// answers that it no longer holds it.
import type { Version } from '../intake/types';
import { comparePageSides, heldPagesSide, pagedSide, type PageOptions } from '../pages/core';
import type { PageComparisonRecord } from '../pages/types';
import { withHeld } from './engine';

export function comparePages(
  left: Version,
  right: Version,
  options: PageOptions | null,
  visualResults?: Readonly<Record<string, unknown>>,
): Promise<PageComparisonRecord> {
  return withHeld([left, right], heldPagesSide, pagedSide, ([l, r]) =>
    comparePageSides(l, r, options, visualResults),
  );
}
