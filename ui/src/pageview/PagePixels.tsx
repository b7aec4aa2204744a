// The "页面视觉" body of a page pair with two pages: both pages drawn and compared pixel by pixel
// by the core, which serves the difference picture by path; shown with the share of differing
// pixels.
import { useEffect, useState } from 'react';
import type { Version } from '../intake/types';
import type { PagePair } from '../pages/types';
import { comparePagePixels } from './pagePictures';

export const DRAWING_PAGES = '正在绘制原页…';
export const PAGES_NOT_DRAWN = '无法绘制此页，请打开原件核对';

type Stage =
  { at: 'drawing' } | { at: 'served'; share: string; diffImage: string } | { at: 'failed'; message: string };

export function PagePixels({ left, right, pair }: { left: Version; right: Version; pair: PagePair }) {
  const [stage, setStage] = useState<Stage>({ at: 'drawing' });

  useEffect(() => {
    let live = true;
    const family = left.family === 'pdf' ? 'pdf' : 'presentation';
    comparePagePixels(family, left.id, pair.leftIndex!, right.id, pair.rightIndex!).then(
      ({ share, diffImage }) => live && setStage({ at: 'served', share, diffImage }),
      () => live && setStage({ at: 'failed', message: PAGES_NOT_DRAWN }),
    );
    return () => {
      live = false;
    };
  }, [left, right, pair.leftIndex, pair.rightIndex]);

  if (stage.at === 'failed') return <div className="quillo-view-message">{stage.message}</div>;
  if (stage.at === 'drawing') return <div className="quillo-view-message">{DRAWING_PAGES}</div>;
  return (
    <div className="quillo-page-pixels">
      <div className="quillo-page-pixels-share">{`本组页面有 ${stage.share} 的像素不同`}</div>
      <img src={stage.diffImage} alt="" className="quillo-page-pixels-canvas" aria-label="像素差异" />
    </div>
  );
}
