import { useEffect } from 'react';

// How long a confirmation stays; a new toast replaces the current one and restarts the time.
export const TOAST_MS = 1900;

export function Toast({
  toast,
  onDone,
}: {
  toast: { text: string; nonce: number } | null;
  onDone: (nonce: number) => void;
}) {
  useEffect(() => {
    if (!toast) return;
    const timer = window.setTimeout(() => onDone(toast.nonce), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [toast, onDone]);
  if (!toast) return null;
  return (
    <div className="quillo-toast" role="status" key={toast.nonce}>
      {toast.text}
    </div>
  );
}
