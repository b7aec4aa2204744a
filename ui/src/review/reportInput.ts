// The `comparison` argument of compile_report: the fields of the workspace state and of the
// engine's answers a report reads, and nothing more (version lines and alignment rows stay
// here; the report needs only the change blocks' texts and the overview's rows and groups).
import type { Version } from '../intake/types';
import { activeFamily, currentMode, type Comparison } from '../workspace/comparison';
import type { Overview, PairDiff } from '../workspace/engineTypes';

export interface ReportSources {
  pairDiff: PairDiff | null;
  overview: Overview | null;
}

function versionFields(v: Version) {
  return {
    id: v.id,
    name: v.name,
    formatLabel: v.formatLabel,
    sizeBytes: v.sizeBytes,
    path: v.path ?? null,
    source: v.source,
    family: v.family,
  };
}

export function reportComparison(c: Comparison, sources: ReportSources): Record<string, unknown> {
  const mode = currentMode(c);
  const overview = mode === 'ov' ? sources.overview : null;
  return {
    versions: c.versions.map(versionFields),
    currentMode: mode,
    activeFamily: activeFamily(c),
    leftId: c.leftId,
    rightId: c.rightId,
    pairDiff: sources.pairDiff && {
      changes: sources.pairDiff.changes.map(({ sig, lineLabel, leftText, rightText }) => ({
        sig,
        lineLabel,
        leftText,
        rightText,
      })),
    },
    overview: overview && {
      baseId: overview.baseId,
      rows: overview.rows
        .filter((row) => row.changed)
        .map((row) => ({
          key: row.key,
          type: row.type,
          baseLineIdx: row.baseLineIdx,
          baseText: row.baseText,
          changed: row.changed,
          groups: row.groups.map(({ kind, versionIds, text }) => ({ kind, versionIds, text })),
          insertRanges: row.insertRanges ?? null,
        })),
    },
  };
}
