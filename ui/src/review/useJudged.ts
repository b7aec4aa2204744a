// The sidebar's judged counts as the core answers them for the report the comparison and the
// marks make now. Asked again when either changes; an answer for an older question is dropped.
// Null until the first answer for the current report arrives; while marks change, the count
// before stays shown.
import { useEffect, useMemo, useState } from 'react';
import { activeFamily, currentMode, type Comparison } from '../workspace/comparison';
import type { Judged } from './marks';
import type { ReportSources } from './reportInput';
import type { Review } from './review';
import type { Marks } from './types';

export function useJudged(
  review: Review,
  c: Comparison,
  sources: ReportSources,
  marks: Marks,
): Judged | null {
  const mode = currentMode(c);
  const family = activeFamily(c);
  const { versions, leftId, rightId } = c;
  const { pairDiff, overview, workbook } = sources;
  const report = useMemo(
    () => ({ c, sources: { pairDiff, overview, workbook } }),
    // The fields of the comparison a report reads (reportComparison); others leave it as it is.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [versions, mode, family, leftId, rightId, pairDiff, overview, workbook],
  );
  const [answer, setAnswer] = useState<{ report: object; judged: Judged } | null>(null);

  useEffect(() => {
    let live = true;
    review.judgedFor(report.c, report.sources).then(
      (judged) => live && setAnswer({ report, judged }),
      () => undefined, // a report the core refuses has no counts to show
    );
    return () => {
      live = false;
    };
  }, [review, report, marks]);

  return answer?.report === report ? answer.judged : null;
}
