// The 2 px bar under a panel's header: the share of approved items, then the share of doubtful
// ones.
import { progressShares, type Judged } from './marks';

const percent = (share: number) => `${(share * 100).toFixed(4)}%`;

export function ProgressBar({ judged }: { judged: Judged }) {
  const shares = progressShares(judged);
  return (
    <div className="quillo-prog" aria-hidden="true">
      <span className="quillo-prog-ok" style={{ width: percent(shares.ok) }} />
      <span className="quillo-prog-doubt" style={{ width: percent(shares.doubt) }} />
    </div>
  );
}
