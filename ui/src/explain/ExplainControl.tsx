// The explanation of one change: the link that asks for it, the note when open, and the small
// category tag beside the link when closed. Its state is held by the caller, so that a list
// keeps every change's result.
import type { Resolved } from './cache';
import { parseExplanation, type Explanation } from './parse';
import './explain.css';

export interface ExplainState {
  result?: Resolved;
  error?: string;
  running?: boolean;
  open?: boolean;
}

export const failureText = (failure: unknown): string =>
  failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : String(failure);

export function ExplainNote({ explanation }: { explanation: Explanation }) {
  return (
    <div className="quillo-explain-note">
      {explanation.tag && <span className="quillo-explain-tag">{explanation.tag}</span>}
      {explanation.impact && (
        <p>
          <span className="quillo-explain-label">实质影响</span>
          {explanation.impact}
        </p>
      )}
      {explanation.check && (
        <p>
          <span className="quillo-explain-label">值得确认</span>
          {explanation.check}
        </p>
      )}
    </div>
  );
}

export function ExplainControl({
  state,
  onRequest,
  onToggle,
}: {
  state: ExplainState;
  // Asks the model (forced: bypassing the cache).
  onRequest: (force: boolean) => void;
  // Opens a held result again (marked cached) or closes it.
  onToggle: (open: boolean) => void;
}) {
  const { result, error, running, open } = state;
  const explanation = result ? parseExplanation(result.note) : null;
  const label = running ? '解读中…' : open && result ? '收起解读' : '解读这处';
  const click = () => {
    if (open && result) onToggle(false);
    else if (result) onToggle(true);
    else onRequest(false);
  };
  return (
    <div className="quillo-explain">
      <div className="quillo-explain-line">
        <button type="button" className="quillo-link" disabled={running} onClick={click}>
          {label}
        </button>
        {!open && explanation?.tag && <span className="quillo-explain-tag">{explanation.tag}</span>}
      </div>
      {open && result && explanation && (
        <div className="quillo-explain-body">
          <div className="quillo-explain-line">
            <span className="quillo-explain-source">{`${result.cached ? '已缓存' : '校对参考'} · 仅供参考`}</span>
            <button
              type="button"
              className="quillo-link quillo-explain-again"
              disabled={running}
              onClick={() => onRequest(true)}
            >
              重新解读
            </button>
          </div>
          <ExplainNote explanation={explanation} />
        </div>
      )}
      {error && <p className="quillo-explain-error">{error}</p>}
    </div>
  );
}
