// Reads one core answer into React: at once when it is cached, else when it arrives. An
// answer for an input that is no longer current is dropped.
import { useEffect, useRef, useState } from 'react';

export interface CoreAnswer<T> {
  value: T | null;
  loading: boolean;
  error: string | null;
}

export function useCoreAnswer<T>(
  key: string | null,
  peek: () => T | undefined,
  load: () => Promise<T>,
): CoreAnswer<T> {
  const [got, setGot] = useState<{ key: string; value?: T; error?: string } | null>(null);
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  });
  const cached = key === null ? undefined : peek();
  const missing = key !== null && cached === undefined;

  useEffect(() => {
    if (!missing || key === null) return;
    let live = true;
    loadRef.current().then(
      (value) => live && setGot({ key, value }),
      (error: unknown) => live && setGot({ key, error: String(error) }),
    );
    return () => {
      live = false;
    };
  }, [key, missing]);

  if (key === null) return { value: null, loading: false, error: null };
  if (cached !== undefined) return { value: cached, loading: false, error: null };
  if (got?.key === key) return { value: got.value ?? null, loading: false, error: got.error ?? null };
  return { value: null, loading: true, error: null };
}
