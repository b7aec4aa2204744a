// "同组参照": for a changed line of the merged view, how the other versions of the group
// treat the same base line: the ones that make this pair's edit agree, the others are named
// with what they do instead.
import { letterAt } from '../intake/letters';
import type { Overview, OverviewRow } from './engineTypes';

// Overview line rows by base line index, for an overview whose base is the left version.
export function lineRowsByBase(overview: Overview): Map<number, OverviewRow> {
  const rows = new Map<number, OverviewRow>();
  for (const row of overview.rows) if (row.type === 'line') rows.set(row.baseLineIdx, row);
  return rows;
}

// `rightLine` is this pair's right line for the change row, null when the pair deletes it.
export function sameGroupNote(
  row: OverviewRow | undefined,
  versionIds: readonly string[],
  leftId: string,
  rightId: string,
  rightLine: string | null,
): string | null {
  if (!row?.changed) return null;
  const agree: string[] = [];
  const differ: string[] = [];
  versionIds.forEach((id, position) => {
    if (id === leftId || id === rightId) return;
    const status = row.statuses[id];
    if (!status || status === 's') return;
    const group = row.groups.find((g) => g.versionIds.includes(id));
    const deletes = group?.kind === 'd';
    const letter = letterAt(position);
    if ((deletes && rightLine === null) || (!deletes && group && group.text === rightLine))
      agree.push(letter);
    else differ.push(deletes ? `${letter} 删除此行` : `${letter} 另有改法`);
  });
  const parts = [];
  if (agree.length > 0) parts.push(`${agree.join(' / ')} 改法相同`);
  if (differ.length > 0) parts.push(differ.join(' · '));
  return parts.length > 0 ? parts.join(' · ') : null;
}
