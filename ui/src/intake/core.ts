// What intake asks of the core: classification, checks and reading files into versions.
// An interface so the staging and import logic runs in tests against a small fake.
import { bytesArg, invoke } from '../bridge';
import { ticketedRead, type ReadControl } from './longRead';
import type { FileStub, Version } from './types';

export interface IntakeCore {
  inspectPaths(paths: string[]): Promise<string[]>;
  // With a control, the read reports its progress and is given up when the signal aborts.
  readVersionPath(path: string, control?: ReadControl): Promise<Version>;
  readVersionBytes(
    name: string,
    bytes: Uint8Array,
    platformType: string,
    control?: ReadControl,
  ): Promise<Version>;
  pastedTextVersion(text: string, letter: string): Promise<Version>;
  fileStub(name: string, platformType: string): Promise<FileStub>;
  checkFileName(name: string): Promise<string | null>;
  checkSameFamily(items: FileStub[]): Promise<string | null>;
  pickerExtensions(stub: FileStub): Promise<string[]>;
  // The size label of a byte count, for records whose size is not their bytes' (the samples).
  formatSize(bytes: number): Promise<string>;
  // Frees the cached bytes of versions that will never be shown.
  releaseVersions(ids: string[]): Promise<unknown>;
}

// A text version's record carries this many of its first lines (the version card shows a few);
// the views ask for the others by range (workspace/lineStore.ts).
export const RECORD_LINES = 40;

const stubFields = ({ name, family, formatLabel }: FileStub): FileStub => ({ name, family, formatLabel });

// The family check answers from the three fields it is given alone, and one import asks it of
// the same versions several times (after reading, on staging, on starting the comparison): the
// answers of the last few lists are kept and given again.
const FAMILY_ANSWERS_KEPT = 8;
const familyAnswers = new Map<string, Promise<string | null>>();

function checkSameFamily(items: FileStub[]): Promise<string | null> {
  if (items.length === 0) return Promise.resolve(null);
  const fields = items.map(stubFields);
  const key = JSON.stringify(fields);
  let answer = familyAnswers.get(key);
  if (!answer) {
    answer = invoke<string | null>('check_same_family', { items: fields });
    // A failed call is not kept: the next check asks again.
    answer.catch(() => familyAnswers.delete(key));
    familyAnswers.set(key, answer);
    if (familyAnswers.size > FAMILY_ANSWERS_KEPT) familyAnswers.delete(familyAnswers.keys().next().value!);
  }
  return answer;
}

export const hostCore: IntakeCore = {
  inspectPaths: (paths) => invoke('inspect_paths', { paths }),
  // A table version's sheets stay in the core (`sheetSizes`): the record lists their names and
  // sizes, and the views ask for rows and texts by the version's id; so do a text's lines past
  // the first few (`linesUpTo`).
  readVersionPath: (path, control) =>
    ticketedRead(control, (read) =>
      invoke('read_version', { path, sheetSizes: true, linesUpTo: RECORD_LINES, ...(read ? { read } : {}) }),
    ),
  readVersionBytes: (name, bytes, platformType, control) =>
    ticketedRead(control, (read) =>
      invoke('read_version_bytes', {
        name,
        bytes: bytesArg(bytes),
        platformType,
        sheetSizes: true,
        linesUpTo: RECORD_LINES,
        ...(read ? { read } : {}),
      }),
    ),
  pastedTextVersion: (text, letter) => invoke('pasted_text_version', { text, letter }),
  fileStub: (name, platformType) => invoke('file_stub', { name, platformType }),
  checkFileName: (name) => invoke('check_file_name', { name }),
  checkSameFamily,
  pickerExtensions: (stub) => invoke('picker_extensions', { stub: stubFields(stub) }),
  formatSize: (bytes) => invoke('format_size', { bytes }),
  releaseVersions: (ids) => invoke('release_versions', { ids }),
};
