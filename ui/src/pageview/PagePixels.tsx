// The "页面视觉" body of a page pair with two pages: both pages drawn, compared pixel by pixel,
// and the difference picture shown with the share of differing pixels. Two PDF pages are drawn
// and compared by the core, which serves the difference picture by path; slides are drawn here
// and their pixels compared by the core.
import { useEffect, useRef, useState } from 'react';
import type { Version } from '../intake/types';
import type { PagePair } from '../pages/types';
import { comparePdfPages, comparePictures, pagePicture, type PixelAnswer } from './pagePictures';

export const DRAWING_PAGES = '正在绘制原页…';
export const COMPARING_PAGES = '正在比较页面像素…';
export const PAGES_NOT_DRAWN = '无法绘制此页，请打开原件核对';

type Stage =
  | { at: 'drawing' }
  | { at: 'comparing' }
  | { at: 'done'; answer: PixelAnswer }
  | { at: 'served'; share: string; diffImage: string }
  | { at: 'failed'; message: string };

export function PagePixels({ left, right, pair }: { left: Version; right: Version; pair: PagePair }) {
  const [stage, setStage] = useState<Stage>({ at: 'drawing' });
  const canvas = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    let live = true;
    if (left.family === 'pdf' && right.family === 'pdf') {
      comparePdfPages(left.id, pair.leftIndex!, right.id, pair.rightIndex!).then(
        ({ share, diffImage }) => live && setStage({ at: 'served', share, diffImage }),
        () => live && setStage({ at: 'failed', message: PAGES_NOT_DRAWN }),
      );
      return () => {
        live = false;
      };
    }
    const drawn = Promise.all([pagePicture(left, pair.leftIndex!), pagePicture(right, pair.rightIndex!)]);
    drawn.then(
      ([a, b]) => {
        if (!live) return;
        setStage({ at: 'comparing' });
        comparePictures(a, b).then(
          (answer) => live && setStage({ at: 'done', answer }),
          (error: unknown) => live && setStage({ at: 'failed', message: String(error) }),
        );
      },
      () => live && setStage({ at: 'failed', message: PAGES_NOT_DRAWN }),
    );
    return () => {
      live = false;
    };
  }, [left, right, pair.leftIndex, pair.rightIndex]);

  useEffect(() => {
    if (stage.at !== 'done' || !canvas.current) return;
    const { diff } = stage.answer;
    canvas.current.width = diff.width;
    canvas.current.height = diff.height;
    const pixels = new ImageData(new Uint8ClampedArray(diff.data), diff.width, diff.height);
    canvas.current.getContext('2d')?.putImageData(pixels, 0, 0);
  }, [stage]);

  if (stage.at === 'failed') return <div className="quillo-view-message">{stage.message}</div>;
  if (stage.at === 'served')
    return (
      <div className="quillo-page-pixels">
        <div className="quillo-page-pixels-share">{`本组页面有 ${stage.share} 的像素不同`}</div>
        <img src={stage.diffImage} alt="" className="quillo-page-pixels-canvas" aria-label="像素差异" />
      </div>
    );
  if (stage.at !== 'done')
    return (
      <div className="quillo-view-message">{stage.at === 'drawing' ? DRAWING_PAGES : COMPARING_PAGES}</div>
    );
  return (
    <div className="quillo-page-pixels">
      <div className="quillo-page-pixels-share">{`本组页面有 ${stage.answer.share} 的像素不同`}</div>
      <canvas ref={canvas} className="quillo-page-pixels-canvas" aria-label="像素差异" />
    </div>
  );
}
