// The pixel comparison of a page pair for the "页面视觉" body: both pages drawn by the core (a
// PDF page at the visual check's scale, a slide at its own size), compared there, and the
// difference picture served by path with the statistics and their share text.
import { invoke } from '../bridge';

export interface ServedPixelAnswer {
  width: number;
  height: number;
  changedPixels: number;
  diffPercent: number;
  share: string;
  diffImage: string;
}

export function comparePagePixels(
  family: 'pdf' | 'presentation',
  leftId: string,
  leftPage: number,
  rightId: string,
  rightPage: number,
): Promise<ServedPixelAnswer> {
  return invoke<ServedPixelAnswer>(
    family === 'pdf' ? 'compare_pdf_page_pixels' : 'compare_slide_page_pixels',
    {
      left: leftId,
      leftPage,
      right: rightId,
      rightPage,
    },
  );
}
