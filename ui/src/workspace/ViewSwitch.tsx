// The toolbar's view switch: a segmented control over the family's modes.
import { activeFamily, currentMode, type Comparison } from './comparison';
import { isDocument, modeLabel, modesFor, type Mode } from './modes';

export function switchLabel(family: string): string {
  if (family === 'image') return '图片视图';
  if (family === 'table') return '表格视图';
  if (isDocument(family)) return '文档视图';
  return '文本视图';
}

export function ViewSwitch({ c, onChoose }: { c: Comparison; onChoose: (mode: Mode) => void }) {
  const family = activeFamily(c);
  const value = currentMode(c);
  return (
    <div className="quillo-segmented" role="radiogroup" aria-label={switchLabel(family)}>
      {modesFor(family, c.versions.length).map((mode) => (
        <button
          key={mode}
          type="button"
          role="radio"
          aria-checked={mode === value}
          className={mode === value ? 'is-on' : undefined}
          onClick={() => onChoose(mode)}
        >
          {modeLabel(mode)}
        </button>
      ))}
    </div>
  );
}
