// The cell review of tables: the shown sheet's judged count and progress, and the current cell
// change with both sides' typed values, its mark and its explanation. The mark's key is the
// core's cell change key (cell_change_key); the explanation is asked for the two values as shown,
// the same texts the report lists for the cell, so its note reaches the exported report.
import { TextExplanation } from '../explain/TextExplanation';
import { windowAssistant } from '../explain/windowAssistant';
import { cellAddressLabel, cellValueLabel } from '../workspace/cellText';
import { cellMarkLookup } from '../workspace/cellMarks';
import type { SheetNow } from '../workspace/workspace';
import { MarkControl } from './MarkControl';
import { ProgressBar } from './ProgressBar';
import type { Mark, Marks } from './types';

export function CellReview({
  now,
  marks,
  onToggleMark,
  aiScope,
}: {
  now: SheetNow | null;
  marks: Marks;
  onToggleMark: (mark: Mark) => void;
  aiScope: string;
}) {
  const sheet = now?.sheet ?? null;
  const changes = sheet?.changes ?? [];
  const markOf =
    now && sheet ? cellMarkLookup(marks, now.input.left.id, now.input.right.id, sheet.name) : null;
  let ok = 0;
  let doubt = 0;
  if (markOf)
    for (const change of changes) {
      const mark = markOf(change);
      if (mark === 'ok') ok += 1;
      else if (mark === 'doubt') doubt += 1;
    }
  const current = now && changes.length > 0 ? changes[now.change] : undefined;
  const before = cellValueLabel(current?.before);
  const after = cellValueLabel(current?.after);
  return (
    <section className="quillo-cell-review">
      <header className="quillo-review-head">
        <div className="quillo-review-headline">
          <h2 className="quillo-review-title">单元格审阅</h2>
          <span className="quillo-review-judged">{`本表已判断 ${ok + doubt} / ${changes.length}`}</span>
        </div>
        <ProgressBar judged={{ total: changes.length, ok, doubt }} />
      </header>
      {current && sheet ? (
        <div className="quillo-cell-card">
          <h3 className="quillo-cell-card-title">
            <span>{sheet.name}</span>
            <span className="quillo-cell-card-place">{cellAddressLabel(current)}</span>
          </h3>
          <div className="quillo-cell-side">
            <span className="quillo-cell-side-label">原内容</span>
            <span className="quillo-cell-side-value side-before">{before}</span>
          </div>
          <div className="quillo-cell-side">
            <span className="quillo-cell-side-label">新内容</span>
            <span className="quillo-cell-side-value side-after">{after}</span>
          </div>
          <MarkControl mark={markOf?.(current)} onToggle={onToggleMark} />
          <TextExplanation assistant={windowAssistant()} left={before} right={after} aiScope={aiScope} />
        </div>
      ) : (
        <p className="quillo-review-empty">本表没有待审阅的单元格</p>
      )}
    </section>
  );
}
