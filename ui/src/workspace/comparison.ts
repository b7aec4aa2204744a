// The running comparison group as far as the window needs it: its versions, which pair is
// shown and whether the overview is the mode. The full workspace state grows from here.
import { MAX_VERSIONS, type Version } from '../intake/types';

export type TextMode = 'split' | 'uni' | 'ov';

export interface Comparison {
  versions: readonly Version[];
  textMode: TextMode;
  leftId: string;
  rightId: string;
  baseId: string;
}

// What starting or appending did: the new comparison (or the same when only shown again),
// and a toast to show.
export interface GroupChange {
  comparison: Comparison | null;
  toast?: string;
  // The change was refused: the comparison is the current one, unchanged.
  refused?: boolean;
}

const sameRecords = (a: readonly Version[], b: readonly Version[]) =>
  a.length === b.length && a.every((version, i) => version === b[i]);

// `familyRefusal` is the cross-type check's message over `versions`, null when they pass.
export function startComparison(
  current: Comparison | null,
  versions: readonly Version[],
  familyRefusal: string | null,
): GroupChange | null {
  if (versions.length < 2) return null;
  if (familyRefusal) return { comparison: current, toast: familyRefusal, refused: true };
  if (current && sameRecords(current.versions, versions)) return { comparison: current };
  return {
    comparison: {
      versions,
      textMode: versions[0].family === 'text' && versions.length >= 3 ? 'ov' : 'split',
      leftId: versions[0].id,
      rightId: versions[1].id,
      baseId: versions[0].id,
    },
  };
}

// `familyRefusal` is the cross-type check over the old versions followed by the new.
export function appendToComparison(
  current: Comparison,
  added: readonly Version[],
  familyRefusal: string | null,
): GroupChange {
  if (current.versions.length + added.length > MAX_VERSIONS)
    return { comparison: current, toast: '一组最多比较 5 个版本', refused: true };
  if (familyRefusal) return { comparison: current, toast: familyRefusal, refused: true };
  const versions = [...current.versions, ...added];
  const textMode = versions.length >= 3 && versions[0].family === 'text' ? 'ov' : current.textMode;
  return { comparison: { ...current, versions, textMode }, toast: `已追加 ${added.length} 个版本` };
}
