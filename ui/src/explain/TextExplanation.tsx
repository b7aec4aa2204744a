// The explanation control for one left and right text held on its own (the current cell of a
// table, the current line change of a page): it keeps its result, and forgets it when the
// connection, the model or the texts change. A request still under way then is abandoned.
import { useEffect, useRef, useState } from 'react';
import type { ReviewAssistant } from './assistant';
import { ExplainControl, failureText, type ExplainState } from './ExplainControl';

export function TextExplanation({
  assistant,
  left,
  right,
  aiScope,
}: {
  assistant: ReviewAssistant;
  left: string;
  right: string;
  // The assistant's `aiScope`: another connection or model starts afresh.
  aiScope: string;
}) {
  const subject = JSON.stringify([aiScope, left, right]);
  const [held, setHeld] = useState<{ subject: string; state: ExplainState }>({ subject, state: {} });
  const state = held.subject === subject ? held.state : {};
  const running = useRef<AbortController | null>(null);
  useEffect(
    () => () => {
      running.current?.abort();
      running.current = null;
    },
    [subject],
  );

  const update = (change: (state: ExplainState) => ExplainState) =>
    setHeld((prev) =>
      prev.subject === subject ? { subject, state: change(prev.state) } : { subject, state: change({}) },
    );

  const request = (force: boolean) => {
    running.current?.abort();
    const controller = new AbortController();
    running.current = controller;
    update((prev) => ({ ...prev, running: true, error: undefined }));
    assistant.explain(left, right, { force, signal: controller.signal }).then(
      (result) => !controller.signal.aborted && update(() => ({ result, open: true })),
      (failure: unknown) =>
        !controller.signal.aborted &&
        update((prev) => ({ ...prev, running: false, error: failureText(failure) })),
    );
  };
  const toggle = (open: boolean) =>
    update((prev) => ({
      ...prev,
      open,
      result: open && prev.result ? { ...prev.result, cached: true } : prev.result,
    }));
  return <ExplainControl state={state} onRequest={request} onToggle={toggle} />;
}
