// The core's answers as the workspace reads them (align_versions, build_overview,
// build_redline_blocks), field for field.

export interface Segment {
  type: 'e' | 'd' | 'a';
  text: string;
}

export type RowKind = 's' | 'm' | 'a' | 'd';
export type ChangeKind = 'm' | 'a' | 'd';

export interface AlignRow {
  kind: RowKind;
  leftIdx: number | null;
  rightIdx: number | null;
  changeIdx: number | null;
  segsA?: Segment[];
  segsB?: Segment[];
  mergedSegs?: Segment[];
}

export interface ChangeBlock {
  index: number;
  kind: ChangeKind;
  sig: string;
  rows: number[];
  leftText: string;
  rightText: string;
  changeTag: string;
  lineLabel: string;
  removedSnippet?: string;
  addedSnippet?: string;
}

export interface PairDiff {
  rows: AlignRow[];
  changes: ChangeBlock[];
}

export type OverviewStatus = 's' | 'm' | 'd' | 'a';

export interface OverviewGroup {
  key: string;
  kind: 'm' | 'a' | 'd';
  versionIds: string[];
  text: string;
  mergedSegs?: Segment[];
}

export interface OverviewRow {
  key: string;
  type: 'line' | 'insert';
  baseLineIdx: number;
  baseText: string;
  isHeading: boolean;
  changed: boolean;
  statuses: Record<string, OverviewStatus>;
  groups: OverviewGroup[];
  insertRanges?: Record<string, { start: number; end: number }>;
}

export interface Overview {
  baseId: string;
  otherIds: string[];
  rows: OverviewRow[];
  changedLineCount: number;
  insertBlockCount: number;
  allChangedCount: number;
  perVersionChangeCount: Record<string, number>;
}

export interface RedlineBlock {
  level: number;
  segments: Segment[];
  change: number | null;
  paragraph?: string;
}

export interface Redline {
  missing: boolean;
  blocks: RedlineBlock[];
  available: string[][];
  groups: number[][];
}

// Two pictures compared pixel by pixel (compare_image_versions): the canvas, the changed
// positions and their share, and with the difference picture the path it is served at.
export interface ImageStats {
  width: number;
  height: number;
  changedPixels: number;
  diffPercent: number;
  share: string;
  diffImage: string | null;
}
