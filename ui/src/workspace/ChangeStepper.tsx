// The toolbar's change stepper: previous, the position text, next.
import type { PagerInfo } from './stepping';

export function ChangeStepper({ info, onStep }: { info: PagerInfo; onStep: (delta: 1 | -1) => void }) {
  if (!info.show) return null;
  return (
    <div className="quillo-stepper">
      <button
        type="button"
        className="quillo-icon-button"
        aria-label="上一处变化"
        title="上一处变化"
        disabled={!info.canPrev}
        onClick={() => onStep(-1)}
      >
        ↑
      </button>
      <span className="quillo-stepper-text" aria-live="polite">
        {info.text}
      </span>
      <button
        type="button"
        className="quillo-icon-button"
        aria-label="下一处变化"
        title="下一处变化"
        disabled={!info.canNext}
        onClick={() => onStep(1)}
      >
        ↓
      </button>
    </div>
  );
}
