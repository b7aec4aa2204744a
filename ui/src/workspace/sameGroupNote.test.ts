import { describe, expect, it } from 'vitest';
import type { OverviewRow } from './engineTypes';
import { sameGroupNote } from './sameGroupNote';

// Base A; the row's groups as the overview gives them.
function row(statuses: OverviewRow['statuses'], groups: OverviewRow['groups'], changed = true): OverviewRow {
  return {
    key: 'k',
    type: 'line',
    baseLineIdx: 3,
    baseText: 'old',
    isHeading: false,
    changed,
    statuses,
    groups,
  };
}
const ids = ['a', 'b', 'c', 'd', 'e'];
const edit = (versionIds: string[], text: string) => ({ key: text, kind: 'm' as const, versionIds, text });
const del = (versionIds: string[]) => ({ key: 'del', kind: 'd' as const, versionIds, text: 'old' });

describe('同组参照 note of the merged view', () => {
  it.each([
    [
      'C makes the same edit as B, D deletes the line',
      row({ b: 'm', c: 'm', d: 'd', e: 's' }, [edit(['b', 'c'], 'new'), del(['d'])]),
      'new',
      'C 改法相同 · D 删除此行',
    ],
    [
      'versions that edit differently are named, several agreeing letters are joined',
      row({ b: 'm', c: 'm', d: 'm', e: 'm' }, [edit(['b', 'c', 'e'], 'new'), edit(['d'], 'other')]),
      'new',
      'C / E 改法相同 · D 另有改法',
    ],
    [
      'a deletion agrees with other deletions',
      row({ b: 'd', c: 'd', d: 'm' }, [del(['b', 'c']), edit(['d'], 'other')]),
      null,
      'C 改法相同 · D 另有改法',
    ],
  ])('%s', (_why, overviewRow, rightLine, note) => {
    expect(sameGroupNote(overviewRow, ids, 'a', 'b', rightLine)).toBe(note);
  });

  it('has no note for unchanged rows or when every other version keeps the line', () => {
    expect(sameGroupNote(row({ b: 'm' }, [edit(['b'], 'new')], false), ids, 'a', 'b', 'new')).toBeNull();
    expect(sameGroupNote(row({ b: 'm', c: 's' }, [edit(['b'], 'new')]), ids, 'a', 'b', 'new')).toBeNull();
    expect(sameGroupNote(undefined, ids, 'a', 'b', 'new')).toBeNull();
  });
});
