// Saving a rendered report: in the desktop app through the host's save dialog and its atomic
// text write; in a plain browser page as a download.
import { runsInDesktopApp, saveDialog, writeTextFile, type DialogFilter } from '../bridge';
import type { ReviewCore } from './core';
import type { Report, ReportFormat } from './types';

export interface SaveTarget {
  desktop: () => boolean;
  saveDialog: (options: { defaultName: string; filter: DialogFilter }) => Promise<string | null>;
  writeTextFile: (path: string, contents: string) => Promise<unknown>;
  download: (name: string, text: string, type: string) => void;
}

const FILTERS: Record<ReportFormat, DialogFilter> = {
  md: { name: 'Markdown', extensions: ['md'] },
  html: { name: 'HTML', extensions: ['html'] },
};

const MIME: Record<ReportFormat, string> = {
  md: 'text/markdown;charset=utf-8',
  html: 'text/html;charset=utf-8',
};

// Object addresses of downloads are released this long after the click, late enough for the
// browser to have started reading the blob.
export const DOWNLOAD_URL_LIFETIME_MS = 30_000;

export function browserDownload(name: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

export const windowSaveTarget: SaveTarget = {
  desktop: runsInDesktopApp,
  saveDialog,
  writeTextFile,
  download: browserDownload,
};

// True when written, false when the user cancelled the dialog. Failures reject with their
// message.
export async function saveReport(
  report: Report,
  format: ReportFormat,
  core: ReviewCore,
  themeVars: () => string,
  target: SaveTarget,
): Promise<boolean> {
  const name = await core.reportFileName(report.title, format);
  const text =
    format === 'md' ? await core.renderMarkdown(report) : await core.renderHtml(report, themeVars());
  if (!target.desktop()) {
    target.download(name, text, MIME[format]);
    return true;
  }
  const path = await target.saveDialog({ defaultName: name, filter: FILTERS[format] });
  if (path === null) return false;
  await target.writeTextFile(path, text);
  return true;
}
