// Which view the results area shows for a state, in order of precedence. Views that belong to
// other families' screens (pages, workbooks, pictures, rendered originals) are named so the
// area can tell them apart from the text views drawn here.
import { activeFamily, type Comparison } from './comparison';

export type ViewKind = 'redline' | 'image' | 'table' | 'pages' | 'original' | 'overview' | 'merged' | 'split';

export function chooseView(c: Comparison, hasOverviewInput: boolean): ViewKind {
  const family = activeFamily(c);
  if ((family === 'word' || family === 'pdf') && c.sourceMode === 'redline') return 'redline';
  if (family === 'image') return 'image';
  if (family === 'table') return 'table';
  if (family === 'pdf' || family === 'presentation') return 'pages';
  if (family === 'word' && c.textMode === 'split' && c.sourceMode === 'original') return 'original';
  if (c.textMode === 'ov' && hasOverviewInput) return 'overview';
  if (c.textMode === 'uni') return 'merged';
  return 'split';
}

// Find in differences works in these places only; elsewhere its tools are hidden.
export function findSupported(c: Comparison): boolean {
  const family = activeFamily(c);
  if (family === 'table') return true;
  if (family === 'text') return c.textMode !== 'ov';
  if (family === 'word' || family === 'pdf' || family === 'presentation')
    return c.sourceMode === 'redline' || c.sourceMode === 'body';
  return false;
}

// The comparison tools sit at the bottom right for these views; tables, PDFs and decks put
// them in their own bars.
export function showsBottomTools(c: Comparison, view: ViewKind): boolean {
  if (!findSupported(c)) return false;
  const family = activeFamily(c);
  return view === 'redline' || (family !== 'table' && family !== 'pdf' && family !== 'presentation');
}
