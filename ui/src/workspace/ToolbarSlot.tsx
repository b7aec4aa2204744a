// Places the compare screen's toolbar controls (view switch, change stepper) in the window's
// toolbar: a slot element is added to the toolbar while the compare screen is shown.
import { useLayoutEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export function ToolbarSlot({ place, children }: { place: 'centre' | 'right'; children: ReactNode }) {
  const [element] = useState(() => {
    const slot = document.createElement('div');
    slot.className = `quillo-toolbar-slot slot-${place}`;
    return slot;
  });
  useLayoutEffect(() => {
    const toolbar = document.querySelector('.quillo-toolbar');
    const right = toolbar?.querySelector('.quillo-toolbar-right');
    if (!toolbar || !right) return;
    if (place === 'centre') toolbar.insertBefore(element, right);
    else right.insertBefore(element, right.firstChild);
    return () => element.remove();
  }, [element, place]);
  return createPortal(children, element);
}
