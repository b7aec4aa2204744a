// The explanations a review list holds, by change sig: asked for one change at a time or
// published by a batch. Requests still under way when the list goes are abandoned.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Resolved } from '../explain/cache';
import { failureText, type ExplainState } from '../explain/ExplainControl';
import { windowAssistant } from '../explain/windowAssistant';
import type { ChangeBlock } from '../workspace/engineTypes';

export const NOT_ASKED: ExplainState = {};

export function useExplanations() {
  const [states, setStates] = useState<Record<string, ExplainState>>({});
  const controllers = useRef(new Map<string, AbortController>());
  useEffect(() => {
    const running = controllers.current;
    return () => running.forEach((controller) => controller.abort());
  }, []);
  const update = useCallback((sigs: readonly string[], change: (state: ExplainState) => ExplainState) => {
    setStates((prev) => {
      const next = { ...prev };
      for (const sig of sigs) next[sig] = change(prev[sig] ?? NOT_ASKED);
      return next;
    });
  }, []);
  const publish = useCallback(
    (sigs: readonly string[], result: Resolved) =>
      update(sigs, (state) => ({ ...state, result, error: undefined })),
    [update],
  );
  const toggle = useCallback(
    (sig: string, open: boolean) =>
      update([sig], (state) => ({
        ...state,
        open,
        result: open && state.result ? { ...state.result, cached: true } : state.result,
      })),
    [update],
  );
  const request = useCallback(
    (change: ChangeBlock, force: boolean) => {
      controllers.current.get(change.sig)?.abort();
      const controller = new AbortController();
      controllers.current.set(change.sig, controller);
      update([change.sig], (state) => ({ ...state, running: true, error: undefined }));
      windowAssistant()
        .explain(change.leftText, change.rightText, { force, signal: controller.signal })
        .then(
          (result) => update([change.sig], () => ({ result, open: true })),
          (failure: unknown) => {
            if (controller.signal.aborted) return;
            update([change.sig], (state) => ({ ...state, running: false, error: failureText(failure) }));
          },
        )
        .finally(() => {
          if (controllers.current.get(change.sig) === controller) controllers.current.delete(change.sig);
        });
    },
    [update],
  );
  return { states, publish, toggle, request };
}
