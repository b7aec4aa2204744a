// View modes: which modes each family group offers, their labels, and how a requested or
// default mode is chosen when a comparison starts.
import { VIEW_MODE_LABELS } from '../bridge';
import type { Family } from '../intake/types';

// Every view mode, named as the core's table names it.
export type Mode = keyof typeof VIEW_MODE_LABELS;

export type TextMode = 'split' | 'uni' | 'ov';
export type SourceMode = 'original' | 'redline' | 'body' | 'pixels';
export type ImageMode = 'curtain' | 'split' | 'pixel';

// Labels come from the core's table: `split` and `plain` read differently depending on the
// family group.
export function modeLabel(mode: Mode): string {
  return VIEW_MODE_LABELS[mode];
}

export type DocumentFamily = 'word' | 'pdf' | 'presentation';

export function isDocument(family: string): family is DocumentFamily {
  return family === 'word' || family === 'pdf' || family === 'presentation';
}

// The modes shown in the view switch, in order.
export function modesFor(family: string, versionCount: number): Mode[] {
  if (family === 'text') return versionCount >= 3 ? ['ov', 'split', 'uni'] : ['split', 'uni'];
  if (family === 'word') return ['original', 'redline', 'body'];
  if (family === 'pdf') return ['original', 'redline', 'body', 'pixels'];
  if (family === 'presentation') return ['original', 'body', 'pixels'];
  if (family === 'table') return ['aligned', 'address', 'plain'];
  if (family === 'image') return ['curtain', 'split', 'pixel'];
  return ['split', 'uni'];
}

// The user's default views, one per group (settings keep them valid).
export interface DefaultViews {
  text: 'split' | 'uni';
  document: SourceMode;
  table: 'aligned' | 'address';
  image: ImageMode;
}

export const STANDARD_DEFAULT_VIEWS: DefaultViews = {
  text: 'split',
  document: 'original',
  table: 'aligned',
  image: 'curtain',
};

// The mode a new comparison opens in: the requested one when the family offers it, else the
// family's default. Three or more texts always open in the overview unless asked otherwise.
export function initialMode(
  family: Family | string,
  versionCount: number,
  defaults: DefaultViews,
  requested?: Mode,
): Mode {
  if (requested && modesFor(family, versionCount).includes(requested)) return requested;
  if (family === 'text') return versionCount >= 3 ? 'ov' : defaults.text;
  if (family === 'table') return defaults.table;
  if (family === 'image') return defaults.image;
  if (isDocument(family))
    return modesFor(family, versionCount).includes(defaults.document) ? defaults.document : 'original';
  return 'split';
}
