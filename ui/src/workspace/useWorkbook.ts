// The workbook comparison of the current state as React reads it: the sheets once computed, the
// sheet shown (a carried-over selection is written into the state as soon as it is known), the
// shown sheet's text diff in the plain view, and every sheet's text diff while find needs them.
import { useEffect, useState } from 'react';
import { currentMode, type Comparison } from './comparison';
import { sheetTextInput, workbookInput } from './derived';
import { useCoreAnswer } from './useCoreAnswer';
import type { SheetTextDiff } from './workbookTypes';
import type { SheetNow, Workspace } from './workspace';

export interface WorkbookAnswer {
  now: SheetNow | null;
  text: SheetTextDiff | null;
  error: string | null;
}

export function useWorkbook(ws: Workspace, c: Comparison): WorkbookAnswer {
  const input = workbookInput(c);
  const book = useCoreAnswer(
    input?.key ?? null,
    () => (input ? ws.peekWorkbook(input) : undefined),
    () => ws.workbook(input!),
  );
  const now = book.value ? ws.sheetNow(c) : null;
  const carried = now?.carried ?? false;
  useEffect(() => {
    if (carried) ws.adoptWorkbook();
  }, [carried, ws, input?.key]);

  const textIn = currentMode(c) === 'plain' && now?.sheet ? sheetTextInput(now.input, now.sheet) : null;
  const text = useCoreAnswer(
    textIn?.key ?? null,
    () => (textIn ? ws.peekSheetText(textIn) : undefined),
    () => ws.sheetText(textIn!),
  );
  return { now, text: text.value, error: book.error ?? text.error };
}

// Every sheet's text diff, for find in the plain view; null until all have arrived.
export function useAllSheetTexts(
  ws: Workspace,
  now: SheetNow | null,
  wanted: boolean,
): SheetTextDiff[] | null {
  const [got, setGot] = useState<{ of: SheetNow['sheets']; diffs: SheetTextDiff[] } | null>(null);
  const sheets = now?.sheets ?? null;
  const input = now?.input ?? null;
  useEffect(() => {
    if (!wanted || !sheets || !input) return;
    let live = true;
    Promise.all(sheets.map((sheet) => ws.sheetText(sheetTextInput(input, sheet)))).then(
      (diffs) => live && setGot({ of: sheets, diffs }),
      () => undefined, // the shown sheet's own answer reports the failure
    );
    return () => {
      live = false;
    };
    // The input changes with the sheets it made.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ws, sheets, wanted]);
  return got && got.of === sheets ? got.diffs : null;
}
