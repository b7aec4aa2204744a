// View modes: which modes each family group offers, their labels, and how a requested or
// default mode is chosen when a comparison starts.
import type { Family } from '../intake/types';

export type Mode =
  | 'split'
  | 'uni'
  | 'ov'
  | 'original'
  | 'redline'
  | 'body'
  | 'pixels'
  | 'aligned'
  | 'address'
  | 'plain'
  | 'curtain'
  | 'pixel';

export type TextMode = 'split' | 'uni' | 'ov';
export type SourceMode = 'original' | 'redline' | 'body' | 'pixels';
export type ImageMode = 'curtain' | 'split' | 'pixel';

// Labels per family group: `split` and `plain` read differently depending on the family.
const LABELS: Record<Mode, string> = {
  split: '并排',
  uni: '合并校对',
  ov: '总览',
  original: '原件对照',
  redline: '合稿红线',
  body: '纯文本',
  pixels: '页面视觉',
  aligned: '智能表格',
  address: '按行号',
  plain: '纯文本',
  curtain: '卷帘',
  pixel: '像素差异',
};

export function modeLabel(mode: Mode): string {
  return LABELS[mode];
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
