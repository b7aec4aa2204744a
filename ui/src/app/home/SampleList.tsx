import { SAMPLE_PRESETS, type SamplePreset } from '../../recent/samples';
import '../../recent/lists.css';

interface Props {
  busy: boolean;
  onOpen(preset: SamplePreset): void;
}

// "示例比较": the built-in presets, each with its count label.
export function SampleList({ busy, onOpen }: Props) {
  return (
    <section className="quillo-home-list quillo-samples" aria-label="示例比较">
      <header className="quillo-home-list-header">
        <h2>示例比较</h2>
      </header>
      <ul>
        {SAMPLE_PRESETS.map((preset) => (
          <li key={preset.id}>
            <button
              type="button"
              className="quillo-sample"
              data-preset={preset.id}
              disabled={busy}
              onClick={() => onOpen(preset)}
            >
              <span className="quillo-sample-title">{preset.title}</span>
              <span className="quillo-sample-count">{preset.countLabel}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
