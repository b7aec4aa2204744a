// Batch classification in the change list's header: check the cache, say what will be sent,
// then classify two changes at a time, cancellable throughout.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { ReviewAssistant } from './assistant';
import { runBatch, type BatchChange, type PreparedBatch } from './batch';
import type { Resolved } from './cache';
import { failureText } from './ExplainControl';

type Phase =
  | { at: 'idle' }
  | { at: 'preparing' }
  | { at: 'prepared'; batch: PreparedBatch }
  | { at: 'running'; total: number; done: number }
  | { at: 'ended'; text: string };

const countText = (done: number, total: number) => `${done} / ${total} 处已归类`;

export function BatchControl({
  assistant,
  changes,
  onResult,
  picker,
}: {
  assistant: ReviewAssistant;
  changes: readonly BatchChange[];
  // A result for the changes of these sigs.
  onResult: (sigs: readonly string[], result: Resolved) => void;
  // Which connection the batch goes to, changeable while no batch is under way.
  picker?: ReactNode;
}) {
  const [phase, setPhase] = useState<Phase>({ at: 'idle' });
  const [cancelled, setCancelled] = useState(false);
  const controller = useRef<AbortController | null>(null);
  // Leaving the list aborts the batch.
  useEffect(() => () => controller.current?.abort(), []);

  const prepare = () => {
    const abort = new AbortController();
    controller.current = abort;
    setCancelled(false);
    setPhase({ at: 'preparing' });
    assistant.prepareBatch(changes, abort.signal).then(
      (batch) => !abort.signal.aborted && setPhase({ at: 'prepared', batch }),
      (failure: unknown) => !abort.signal.aborted && setPhase({ at: 'ended', text: failureText(failure) }),
    );
  };

  const start = (batch: PreparedBatch) => {
    const abort = controller.current ?? new AbortController();
    controller.current = abort;
    let done = 0;
    setPhase({ at: 'running', total: batch.total, done });
    const publish = (sigs: readonly string[], note: string, cached: boolean) => {
      done += sigs.length;
      onResult(sigs, { note, cached });
      setPhase({ at: 'running', total: batch.total, done });
    };
    runBatch(
      batch,
      // Requests under way when cancelled still reach the cache; only publishing stops.
      (job) => assistant.explain(job.left, job.right, { allowBuiltIn: false }),
      { publish },
      abort.signal,
    ).then(
      () =>
        setPhase({
          at: 'ended',
          text: `${abort.signal.aborted ? '已取消 · ' : '完成 · '}${countText(done, batch.total)}`,
        }),
      (failure: unknown) =>
        setPhase({
          at: 'ended',
          text: abort.signal.aborted
            ? `已取消 · ${countText(done, batch.total)}`
            : `${countText(done, batch.total)} · ${failureText(failure)}`,
        }),
    );
  };

  const cancel = () => {
    controller.current?.abort();
    setCancelled(true);
    if (phase.at !== 'running') setPhase({ at: 'ended', text: '已取消后续请求' });
  };

  const busy = phase.at === 'preparing' || phase.at === 'prepared' || phase.at === 'running';
  return (
    <div className="quillo-batch" data-slot="batch">
      <button type="button" className="quillo-link" disabled={changes.length === 0 || busy} onClick={prepare}>
        批量语义归类
      </button>
      {!busy && picker}
      {phase.at === 'preparing' && <span className="quillo-batch-status">正在检查本地缓存…</span>}
      {phase.at === 'prepared' && (
        <span className="quillo-batch-status">
          {`共 ${phase.batch.total} 处改动，${phase.batch.hits.length} 处已命中缓存。将向「${assistant.modelName}」发送 ${phase.batch.jobs.length} 份不同的改动摘录。`}
          <button type="button" className="quillo-link" onClick={() => start(phase.batch)}>
            {phase.batch.jobs.length === 0 ? '显示缓存归类' : '确认并开始'}
          </button>
        </span>
      )}
      {phase.at === 'running' && (
        <span className="quillo-batch-status">
          {cancelled ? '已取消后续请求' : countText(phase.done, phase.total)}
        </span>
      )}
      {phase.at === 'ended' && <span className="quillo-batch-status">{phase.text}</span>}
      {busy && (
        <button type="button" className="quillo-link" disabled={cancelled} onClick={cancel}>
          取消
        </button>
      )}
    </div>
  );
}
