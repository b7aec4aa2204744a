// The overview's panel: the selected row (else the first changed one) across all versions —
// the base text, one box per way the other versions treated it with links into each pair, and
// the row's mark.
import type { ReactNode } from 'react';
import { letterAt } from '../intake/letters';
import type { Overview, OverviewRow } from '../workspace/engineTypes';
import { Segments } from '../workspace/Segments';
import { MarkControl } from './MarkControl';
import type { Judged } from './marks';
import { PanelHeader } from './PanelHeader';
import { SummarySection } from '../explain/SummarySection';
import type { Mark, Marks } from './types';

export interface OverviewPanelProps {
  overview: Overview;
  versionIds: readonly string[];
  selectedKey: string | null;
  marks: Marks;
  // The core's count of the report (null until it answers).
  judged: Judged | null;
  onJump: (versionId: string, row: OverviewRow) => void;
  onToggleMark: (key: string, mark: Mark) => void;
  onFocusRow: (key: string) => void;
  // Changes whenever the model connection does: the summary starts afresh.
  aiScope: string;
  // The preset picker shown beside the summary's link.
  picker?: ReactNode;
}

export function shownRow(overview: Overview, selectedKey: string | null): OverviewRow | null {
  return (
    overview.rows.find((row) => row.key === selectedKey) ?? overview.rows.find((row) => row.changed) ?? null
  );
}

export function overviewTitle(row: OverviewRow | null, anyChanged: boolean): string {
  if (!row || !anyChanged) return '多版本总览';
  return row.type === 'insert' ? '新增区块分歧' : `第 ${row.baseLineIdx + 1} 行 · 多版本对照`;
}

export function OverviewPanel({
  overview,
  versionIds,
  selectedKey,
  marks,
  judged,
  onJump,
  onToggleMark,
  onFocusRow,
  aiScope,
  picker,
}: OverviewPanelProps) {
  const changed = overview.rows.filter((row) => row.changed);
  const row = shownRow(overview, selectedKey);
  const letterOf = (id: string) => letterAt(versionIds.indexOf(id));
  const base = letterOf(overview.baseId);
  return (
    <section className="quillo-review-panel" aria-label="多版本总览">
      <PanelHeader title={overviewTitle(row, changed.length > 0)} judged={judged} />
      <SummarySection
        key={JSON.stringify([aiScope, overview.baseId, overview.otherIds])}
        overview={overview}
        versionIds={versionIds}
        onFocusRow={onFocusRow}
        picker={picker}
      />
      {!row ? (
        <p className="quillo-review-empty">点击左侧总览任意改动行查看跨版本详情。</p>
      ) : (
        <div className="quillo-review-list quillo-ov-detail">
          <div className="quillo-ov-detail-head">
            <span>{`基准 ${base} 原文`}</span>
            <span>{row.type === 'insert' ? '新增位置' : `第 ${row.baseLineIdx + 1} 行`}</span>
          </div>
          <div className="quillo-ov-detail-box">{row.baseText}</div>
          {row.groups.length > 0 && (
            <>
              <div className="quillo-ov-detail-head">
                <span>{`${row.groups.length} 种处理方式`}</span>
                <span>点击进入并排</span>
              </div>
              {row.groups.map((group) => (
                <div key={group.key} className={`quillo-ov-detail-box quillo-ov-way kind-${group.kind}`}>
                  <div className="quillo-ov-way-links">
                    {group.versionIds.map((id) => (
                      <button
                        key={id}
                        type="button"
                        className="quillo-ov-way-link"
                        onClick={() => onJump(id, row)}
                      >
                        <span className="quillo-badge">{letterOf(id)}</span>
                        {`看 ${base}↔${letterOf(id)}`}
                      </button>
                    ))}
                  </div>
                  <div className="quillo-ov-way-text">
                    {group.kind === 'm' ? (
                      <Segments segments={group.mergedSegs} text={group.text} headings={false} />
                    ) : (
                      group.text
                    )}
                  </div>
                </div>
              ))}
            </>
          )}
          {row.changed && (
            <MarkControl mark={marks[row.key]} onToggle={(mark) => onToggleMark(row.key, mark)} />
          )}
        </div>
      )}
    </section>
  );
}
