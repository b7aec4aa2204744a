import { Tip } from '../components/Tip';
import { THEME_BUTTON_TIP } from '../settings/themeButton';
import type { StatusTexts } from './statusText';

// Below this width the hint is hidden to keep the primary texts on one line.
const HINT_MIN_WIDTH = 768;

export function StatusBar({
  texts,
  width,
  canAppend,
  onAppend,
  themeLabel,
  onCycleTheme,
}: {
  texts: StatusTexts;
  width: number;
  canAppend: boolean;
  onAppend: () => void;
  themeLabel: string;
  onCycleTheme: () => void;
}) {
  return (
    <footer className="quillo-statusbar">
      <span className="quillo-status-primary" data-testid="status-primary">
        {texts.primary}
      </span>
      <span className="quillo-status-secondary" data-testid="status-secondary">
        {texts.secondary}
      </span>
      {texts.hint && width >= HINT_MIN_WIDTH && (
        <span className="quillo-status-hint" data-testid="status-hint">
          {texts.hint}
        </span>
      )}
      <span className="quillo-status-controls">
        {canAppend && (
          <button type="button" className="quillo-status-button" onClick={onAppend}>
            追加版本
          </button>
        )}
        <Tip text={THEME_BUTTON_TIP}>
          <button
            type="button"
            className="quillo-status-button"
            data-testid="theme-button"
            onClick={onCycleTheme}
          >
            {themeLabel}
          </button>
        </Tip>
      </span>
    </footer>
  );
}
