// The sidebar's preset picker, beside the model actions: a menu button naming the active
// connection that lists every preset with its model. Choosing one activates it through the
// window's settings store, so the stored settings — and every other window — follow.
import { useCallback, useRef, useState } from 'react';
import { useDismiss } from '../components/useDismiss';
import { useMenuKeys } from '../components/useMenuKeys';
import { usePopupPlacement } from '../components/usePopupPlacement';
import { useStore } from '../components/useStore';
import { activePreset } from './presets';
import type { SettingsStore } from './settingsStore';
import './settings.css';

export function PresetPicker({
  store,
  onFailure,
}: {
  store: SettingsStore;
  // A refused activation's message (another window saved first, storage refused).
  onFailure: (text: string) => void;
}) {
  const { settings } = useStore(store);
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLSpanElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  useDismiss(open, root, closeMenu);
  usePopupPlacement(open, button, menu, { side: 'bottom', align: 'start', gap: 4 });

  // An opened menu takes the keyboard, starting at the active preset.
  const moveFocus = useMenuKeys(open, menu, '[role="menuitemradio"]', '[aria-checked="true"]');

  const active = activePreset(settings);
  if (!active) return null;
  const choose = (id: string) => {
    setOpen(false);
    store.activatePreset(id).catch((failure: unknown) => onFailure(String(failure)));
  };
  return (
    <span className="quillo-preset-picker" ref={root}>
      <button
        ref={button}
        type="button"
        className="quillo-preset-button"
        aria-label={`切换模型连接，当前为${active.name}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <span className="quillo-preset-name">{active.name}</span>
        <span className="quillo-chevron" aria-hidden>
          ⌄
        </span>
      </button>
      {open && (
        <div className="quillo-menu" role="menu" aria-label="模型连接" ref={menu} onKeyDown={moveFocus}>
          {settings.presets.map((preset) => (
            <button
              key={preset.id}
              type="button"
              role="menuitemradio"
              aria-checked={preset.id === active.id}
              className="quillo-menu-item"
              onClick={() => choose(preset.id)}
            >
              <span className="quillo-check">{preset.id === active.id ? '✓' : ''}</span>
              <span className="quillo-menu-name">{preset.name}</span>
              <span className="quillo-menu-aside">{preset.model}</span>
            </button>
          ))}
        </div>
      )}
    </span>
  );
}
