// "软件更新": the running version against the one the download page announces, on request.
// Leaving the dialog (this row unmounting) abandons a running check and drops its result.
import { useEffect, useRef, useState } from 'react';
import { CheckAbandoned, checkForUpdate, type UpdateSources } from './updateCheck';

export function UpdateRow({
  sources,
  openPage,
}: {
  sources: UpdateSources;
  openPage: () => Promise<string | null>;
}) {
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<{ text: string; offerPage: boolean } | null>(null);
  const abandon = useRef<() => void>(() => undefined);
  useEffect(() => () => abandon.current(), []);

  const check = () => {
    if (running) return;
    setRunning(true);
    setResult(null);
    const abandoned = new Promise<void>((resolve) => (abandon.current = resolve));
    checkForUpdate(sources, abandoned).then(
      (outcome) => {
        setResult(outcome);
        setRunning(false);
      },
      (error: unknown) => {
        if (!(error instanceof CheckAbandoned)) throw error;
      },
    );
  };

  const open = () => {
    void openPage().then((fallback) => {
      if (fallback) setResult((current) => ({ text: fallback, offerPage: current?.offerPage ?? true }));
    });
  };

  return (
    <section className="quillo-settings-update" aria-label="软件更新">
      <div className="quillo-settings-row">
        <span className="quillo-settings-label">软件更新</span>
        <button type="button" className="quillo-button" disabled={running} onClick={check}>
          {running ? '正在检查…' : '检查更新'}
        </button>
      </div>
      <p className="quillo-settings-status" role="status" data-testid="update-result">
        {result?.text ?? ''}
      </p>
      {result?.offerPage && (
        <button type="button" className="quillo-link" onClick={open}>
          打开官网下载页
        </button>
      )}
    </section>
  );
}
