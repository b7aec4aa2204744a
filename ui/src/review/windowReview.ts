// The window's review object wired to its workspace, the core, the clipboard, the theme and the
// save path of where the page runs.
import { addModelNotes } from '../explain/windowAssistant';
import { currentMode, type Comparison } from '../workspace/comparison';
import { overviewInput, pageInput, pairInput, sheetTextInput, workbookInput } from '../workspace/derived';
import type { Workspace } from '../workspace/workspace';
import { hostReviewCore } from './core';
import type { ReportSources } from './reportInput';
import { writeClipboardText } from '../bridge';
import { Review } from './review';
import { windowSaveTarget } from './saving';
import { currentThemeVars } from './themeVars';

// The answers the report lists: the workbook for tables, the page comparison for PDFs and
// decks, the overview in the overview mode, else the pair diff.
async function reportSources(ws: Workspace, c: Comparison): Promise<ReportSources> {
  const gin = pageInput(c);
  if (gin) {
    const record = await ws.pages(gin);
    return {
      pairDiff: null,
      overview: null,
      pages: { options: record.options ?? null, changes: record.changes },
    };
  }
  const win = workbookInput(c);
  if (win) {
    const { sheets } = await ws.workbook(win);
    const texts =
      currentMode(c) === 'plain'
        ? await Promise.all(sheets.map((sheet) => ws.sheetText(sheetTextInput(win, sheet))))
        : null;
    return { pairDiff: null, overview: null, workbook: { sheets, texts } };
  }
  const oin = currentMode(c) === 'ov' ? overviewInput(c) : null;
  if (oin) return { pairDiff: null, overview: await ws.overview(oin) };
  const pin = pairInput(c);
  return { pairDiff: pin ? await ws.pair(pin) : null, overview: null };
}

export function windowReview(
  window: { comparison: () => Comparison | null; showToast: (text: string) => void },
  ws: Workspace,
): Review {
  return new Review(
    {
      comparison: window.comparison,
      pairDiffNow: (c) => ws.derivedNow(c).pairDiff,
      sources: (c) => reportSources(ws, c),
      update: ws.update,
      showToast: window.showToast,
    },
    hostReviewCore,
    {
      writeClipboard: writeClipboardText,
      themeVars: () => currentThemeVars(),
      target: windowSaveTarget,
      addModelNotes: (report, c, sources) =>
        addModelNotes(
          report,
          currentMode(c) === 'ov' && sources.overview
            ? { overview: sources.overview, versionIds: c.versions.map((v) => v.id) }
            : null,
        ),
    },
  );
}
