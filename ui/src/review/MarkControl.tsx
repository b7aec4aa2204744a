// Two toggle buttons, "认可" and "存疑"; pressing the pressed one clears the mark.
import { CheckIcon, QuestionIcon } from '../components/icons';
import type { Mark } from './types';

export function MarkControl({ mark, onToggle }: { mark: Mark | undefined; onToggle: (mark: Mark) => void }) {
  return (
    <div className="quillo-mark-control" role="group" aria-label="人工结论">
      <button
        type="button"
        className="quillo-mark-button mark-ok"
        aria-pressed={mark === 'ok'}
        onClick={(event) => {
          event.stopPropagation();
          onToggle('ok');
        }}
      >
        <CheckIcon />
        认可
      </button>
      <button
        type="button"
        className="quillo-mark-button mark-doubt"
        aria-pressed={mark === 'doubt'}
        onClick={(event) => {
          event.stopPropagation();
          onToggle('doubt');
        }}
      >
        <QuestionIcon />
        存疑
      </button>
    </div>
  );
}
