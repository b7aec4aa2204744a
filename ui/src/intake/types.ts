// The records of intake as the UI holds them: versions come from the core (read_version*),
// folders from the host's paths; staging works on these plain values.

export type Family = 'text' | 'word' | 'pdf' | 'table' | 'presentation' | 'image';

// Anything the family check can compare: a stub made from a name, or a read version.
export interface FileStub {
  name: string;
  family: string;
  formatLabel: string;
}

// One read file. Immutable; the file's bytes stay in the core's document cache under `id`.
export interface Version extends FileStub {
  id: string;
  source: string;
  path?: string;
  displayPath?: string;
  sizeBytes: number;
  // The core's size label ("1.2 KB"): the UI shows it as it comes, never works it out.
  sizeLabel: string;
  ext: string;
  lines?: string[];
  // How many lines the version has: more than `lines` holds when the record came with its first
  // lines only (the others are asked for by range, workspace/lineStore.ts).
  lineCount?: number;
  headings?: Record<string, number>;
  paragraphs?: Record<string, number>;
  pages?: unknown[];
  pdfLayout?: unknown[];
  slides?: SlideRecord[];
  // A table's sheets by name and size; the core holds their cells and serves the views by the
  // version's id.
  sheets?: SheetSizes[];
  // A picture version's file as read, served by the core under this path.
  imageUrl?: string;
  width?: number;
  height?: number;
}

export interface SheetSizes {
  name: string;
  rowCount: number;
  columnCount: number;
  cellCount: number;
}

// One slide of a deck version, as the core reads it: the slide-list id, the creation id and the
// picture key that pair slides across versions, the text lines, and the first line no other
// slide of the deck has.
export interface SlideRecord {
  id: number;
  creationId?: string;
  imageKey?: string;
  lines: string[];
  bodyTitle?: string;
}

// A folder picked for a folder comparison: by path (host) or, without one, by its entries.
export interface FolderSource {
  name: string;
  path?: string;
  entries?: { path: string; file?: File }[];
  filesOnly?: boolean;
}

export type StagedItem = { kind: 'file'; value: Version } | { kind: 'folder'; value: FolderSource };

// Slots A–E of the home screen; an empty slot is null. Never longer than five.
export type Slot<T = StagedItem> = T | null;
export type Stage<T = StagedItem> = readonly Slot<T>[];

// Where incoming items go: slot A, slot B, a slot number, or the first free place.
export type Target = 'a' | 'b' | 'next' | number;

export type Progress = (text: string | null) => void;

// Something that can become a staged item. File candidates know their stub before reading,
// so a mixed selection is refused before anything is read.
export interface Candidate {
  kind: 'file' | 'folder';
  stub?: FileStub;
  // `signal` gives the read up when the import is abandoned.
  read: (progress: Progress, signal?: AbortSignal) => Promise<StagedItem>;
}

// The screen a window shows: the home screen with its slots, a folder comparison, or a comparison.
export type Screen = 'home' | 'folder' | 'compare';

export const MAX_VERSIONS = 5;
export const EMPTY_STAGE: Stage = [null, null];
