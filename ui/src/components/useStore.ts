import { useEffect, useState, useSyncExternalStore } from 'react';

// Reads a plain store (subscribe + getState) into React.
export function useStore<T>(store: {
  subscribe: (listener: () => void) => () => void;
  getState: () => T;
}): T {
  return useSyncExternalStore(store.subscribe, store.getState);
}

export function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const update = () => setWidth(window.innerWidth);
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return width;
}
