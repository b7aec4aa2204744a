// The two pages of a pair as pictures and their pixel comparison for the "页面视觉" body: a
// PDF page drawn by the core, a slide drawn as SVG; both read back as RGBA and compared by the
// core, which also makes the difference picture.
import { bytesArg, invoke, servedText, type CommandName } from '../bridge';
import type { Version } from '../intake/types';
import { renderPdfPage } from '../pages/core';

// PDF pages are compared at 1.5 pixels per point of a Letter-wide page: the core draws a page
// at a width in pixels, and the comparison wants equal widths on both sides.
export const PIXEL_PAGE_WIDTH = 918;

export interface Rgba {
  width: number;
  height: number;
  data: Uint8Array;
}

export interface PixelAnswer {
  width: number;
  height: number;
  changedPixels: number;
  diffPercent: number;
  diff: Rgba;
  share: string;
}

function decoded(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('picture'));
    image.src = src;
  });
}

function pixelsOf(image: HTMLImageElement): Rgba {
  const width = Math.max(1, image.naturalWidth);
  const height = Math.max(1, image.naturalHeight);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('canvas');
  context.drawImage(image, 0, 0, width, height);
  const data = context.getImageData(0, 0, width, height).data;
  return { width, height, data: new Uint8Array(data.buffer, data.byteOffset, data.byteLength) };
}

// One page drawn and read back; the URL made for an SVG is released once read.
export async function pagePicture(version: Version, index: number): Promise<Rgba> {
  if (version.family === 'pdf') {
    const drawn = await renderPdfPage(version.id, index, PIXEL_PAGE_WIDTH);
    return pixelsOf(await decoded(drawn.path));
  }
  const rendered = await invoke<{ url: string }>('render_slide' as CommandName, { id: version.id, index });
  const svg = await servedText(rendered.url);
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  try {
    return pixelsOf(await decoded(url));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Two PDF pages drawn by the core at the visual check's scale and compared there: the
// statistics with their share text and the difference picture, served by path.
export interface ServedPixelAnswer {
  width: number;
  height: number;
  changedPixels: number;
  diffPercent: number;
  share: string;
  diffImage: string;
}

export function comparePdfPages(
  leftId: string,
  leftPage: number,
  rightId: string,
  rightPage: number,
): Promise<ServedPixelAnswer> {
  return invoke<ServedPixelAnswer>('compare_pdf_page_pixels', {
    left: leftId,
    leftPage,
    right: rightId,
    rightPage,
  });
}

export async function comparePictures(left: Rgba, right: Rgba): Promise<PixelAnswer> {
  const side = (p: Rgba) => ({ width: p.width, height: p.height, data: bytesArg(p.data) });
  const answer = await invoke<Omit<PixelAnswer, 'diff' | 'share'> & { diff: { $bytes: string } }>(
    'compare_pixels',
    { left: side(left), right: side(right), diff: true },
  );
  const share = await invoke<string>('format_pixel_share', {
    stats: { changedPixels: answer.changedPixels, diffPercent: answer.diffPercent },
  });
  const binary = atob(answer.diff.$bytes);
  const data = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) data[i] = binary.charCodeAt(i);
  return { ...answer, share, diff: { width: answer.width, height: answer.height, data } };
}
