// In place of the change list for pictures: the canvas the pictures were compared on and the
// share of changed pixels, once the core has compared them (nothing while it works, or when a
// picture cannot be decoded).
import type { ImageStats } from '../workspace/engineTypes';
import { PanelHeader } from './PanelHeader';

export const IMAGE_HELP =
  '支持在顶栏切换「并排」「卷帘」和「像素差异」视角。像素差异视图中蓝色区域表示 RGBA 差值超过阈值的像素点。';

export function ImageStatsPanel({ stats }: { stats: ImageStats | null }) {
  return (
    <section className="quillo-review-panel" aria-label="视觉差异概况">
      <PanelHeader title="视觉差异概况" count="像素比对" judged={null} />
      <dl className="quillo-image-stats">
        <dt>画布尺寸</dt>
        <dd data-testid="image-canvas">{stats ? `${stats.width} × ${stats.height}` : '计算中…'}</dd>
        <dt>像素变化占比</dt>
        <dd data-testid="image-share">{stats ? stats.share : '—'}</dd>
      </dl>
      <p className="quillo-image-help">{IMAGE_HELP}</p>
    </section>
  );
}
