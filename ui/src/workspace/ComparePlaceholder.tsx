import { letterAt } from '../intake/letters';
import type { Comparison } from './comparison';
import { formatSize } from '../intake/letters';

// Until the workspace views arrive, the compare screen lists the group's versions.
export function ComparePlaceholder({ comparison }: { comparison: Comparison }) {
  return (
    <section className="quillo-compare-placeholder" aria-label="比较版本">
      <ol className="quillo-version-list">
        {comparison.versions.map((version, i) => (
          <li key={version.id} data-version-letter={letterAt(i)}>
            <span className="quillo-letter">{letterAt(i)}</span>
            <span className="quillo-version-name">{version.name}</span>
            <span className="quillo-version-meta">
              {version.formatLabel} · {formatSize(version.sizeBytes)} · {version.path ?? version.source}
            </span>
          </li>
        ))}
      </ol>
    </section>
  );
}
