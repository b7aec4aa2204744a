// The plain table view: the side-by-side view over the current sheet's two texts, paged at 80
// rows. The page holding the current change shows unless the user turned pages for this change
// and flash, or a find hit on this sheet turned to its row.
import { useState } from 'react';
import { SideBySideView } from './SideBySideView';
import { Pager, type FindPlace } from './WorkbookGrid';
import { pageCount, ROWS_PER_PAGE } from './workbookNav';
import type { SheetTextDiff } from './workbookTypes';

export function sheetTextRows(diff: SheetTextDiff, onlyChanges: boolean) {
  return onlyChanges ? diff.rows.filter((row) => row.kind !== 's') : diff.rows;
}

export function SheetTextView({
  diff,
  sheetName,
  active,
  flashNonce,
  sync,
  onlyChanges,
  findPlace,
  onSelect,
}: {
  diff: SheetTextDiff;
  sheetName: string;
  active: number;
  flashNonce: number;
  sync: boolean;
  onlyChanges: boolean;
  findPlace: FindPlace | null;
  onSelect: (changeIdx: number) => void;
}) {
  const rows = sheetTextRows(diff, onlyChanges);
  const pages = pageCount(rows.length);
  const following = JSON.stringify([sheetName, active, flashNonce, onlyChanges]);
  const [turned, setTurned] = useState<{ page: number; following: string } | null>(null);
  const [seenFind, setSeenFind] = useState(findPlace?.tick ?? 0);
  // A hit on another sheet waits until that sheet is shown.
  if (findPlace && findPlace.tick !== seenFind && findPlace.sheet === sheetName) {
    setSeenFind(findPlace.tick);
    setTurned({ page: Math.floor(findPlace.position / ROWS_PER_PAGE), following });
  }
  const first = rows.findIndex((row) => row.changeIdx === active);
  const page = Math.min(
    pages - 1,
    turned?.following === following ? turned.page : Math.floor(Math.max(0, first) / ROWS_PER_PAGE),
  );
  const pageDiff = { ...diff, rows: rows.slice(page * ROWS_PER_PAGE, (page + 1) * ROWS_PER_PAGE) };
  return (
    <div className="quillo-sheet-text">
      <SideBySideView
        diff={pageDiff}
        leftLines={diff.leftLines}
        rightLines={diff.rightLines}
        active={active}
        flashNonce={flashNonce}
        sync={sync}
        onlyChanges={false}
        headings={false}
        findPrefix={JSON.stringify(sheetName)}
        versionsKey={`${sheetName}|${page}`}
        onSelect={onSelect}
      />
      {pages > 1 && (
        <div className="quillo-grid-pagers">
          <Pager
            prev="上一页"
            next="下一页"
            text={`${page + 1} / ${pages}`}
            at={page}
            count={pages}
            onTurn={(to) => setTurned({ page: to, following })}
          />
        </div>
      )}
    </div>
  );
}
