// The disagreement summary at the top of the overview panel: a sample of the changed rows is
// sent once, and each finding links back to the rows it cites.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Overview } from '../workspace/engineTypes';
import type { Resolved } from './cache';
import { failureText } from './ExplainControl';
import { buildSummaryInput, parseSummary } from './summary';
import { windowAssistant } from './windowAssistant';
import './explain.css';

export function SummarySection({
  overview,
  versionIds,
  onFocusRow,
  picker,
}: {
  overview: Overview;
  versionIds: readonly string[];
  onFocusRow: (rowKey: string) => void;
  // Which connection the summary goes to.
  picker?: ReactNode;
}) {
  const input = useMemo(() => buildSummaryInput(overview, versionIds), [overview, versionIds]);
  const [result, setResult] = useState<Resolved | null>(null);
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const controller = useRef<AbortController | null>(null);
  useEffect(() => () => controller.current?.abort(), []);

  const ask = (force: boolean) => {
    controller.current?.abort();
    const abort = new AbortController();
    controller.current = abort;
    setRunning(true);
    setError(null);
    windowAssistant()
      .summarize(input.text, { force, signal: abort.signal })
      .then(
        (answer) => {
          if (abort.signal.aborted) return;
          setResult(answer);
          setOpen(true);
        },
        (failure: unknown) => !abort.signal.aborted && setError(failureText(failure)),
      )
      .finally(() => !abort.signal.aborted && setRunning(false));
  };
  const click = () => {
    if (open && result) setOpen(false);
    else if (result) {
      setResult({ ...result, cached: true });
      setOpen(true);
    } else ask(false);
  };

  const findings = result ? parseSummary(result.note, input.anchors) : [];
  const anyRefs = findings.some((finding) => finding.refs.length > 0);
  const refLink = (ref: string) => (
    <button
      key={ref}
      type="button"
      className="quillo-link"
      onClick={() => onFocusRow(input.anchors[ref].rowKey)}
    >
      {input.anchors[ref].label}
    </button>
  );
  return (
    <div className="quillo-summary" data-slot="disagreement">
      <div className="quillo-explain-line">
        <button type="button" className="quillo-link" disabled={running || input.total === 0} onClick={click}>
          {running ? '正在汇总…' : open && result ? '收起汇总' : '汇总版本分歧'}
        </button>
        {picker}
      </div>
      <span className="quillo-summary-count">{`${input.count} / ${input.total} 处改动摘录`}</span>
      {open && result && (
        <div className="quillo-summary-body">
          <span className="quillo-explain-source">{`${result.cached ? '已缓存' : '校对参考'} · 仅供参考`}</span>
          {findings.map((finding, i) => (
            <div key={i} className="quillo-summary-finding">
              {finding.topic && <strong>{finding.topic}</strong>}
              <p>{finding.text}</p>
              {finding.refs.length > 0 && (
                <div className="quillo-summary-refs">{finding.refs.map(refLink)}</div>
              )}
            </div>
          ))}
          {!anyRefs && (
            <details>
              <summary>对照摘录</summary>
              <div className="quillo-summary-refs">{Object.keys(input.anchors).map(refLink)}</div>
            </details>
          )}
          <button type="button" className="quillo-link" disabled={running} onClick={() => ask(true)}>
            重新汇总
          </button>
        </div>
      )}
      {error && <p className="quillo-explain-error">{error}</p>}
    </div>
  );
}
