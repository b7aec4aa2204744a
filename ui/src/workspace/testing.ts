// Small builders for workspace tests: text versions and pair diffs written by hand.
import type { Version } from '../intake/types';
import type { ChangeKind, PairDiff } from './engineTypes';

export function textVersion(id: string, lines: string[] = [], family = 'text'): Version {
  return {
    id,
    name: `${id}.md`,
    family,
    formatLabel: 'Markdown',
    source: '文件',
    sizeBytes: 1,
    sizeLabel: '1 B',
    ext: 'md',
    lines,
  };
}

// A pair diff whose changes have the given kinds, one row each, with an unchanged row between.
export function diffOfKinds(kinds: ChangeKind[]): PairDiff {
  const rows: PairDiff['rows'] = [];
  const changes: PairDiff['changes'] = [];
  kinds.forEach((kind, index) => {
    rows.push({ kind: 's', leftIdx: index, rightIdx: index, changeIdx: null });
    changes.push({
      index,
      kind,
      sig: `[${index}]`,
      rows: [rows.length],
      leftText: '',
      rightText: '',
      changeTag: 'edit',
      lineLabel: '',
    });
    rows.push({
      kind,
      leftIdx: kind === 'a' ? null : index,
      rightIdx: kind === 'd' ? null : index,
      changeIdx: index,
    });
  });
  return { rows, changes };
}
