// A small stand-in for the core's intake commands, for tests of staging and imports: files
// whose reads can be held back or fail. What the core decides (families and format labels,
// refused names, the family check, pasted text) is never worked out here: it comes from
// coreAnswers.json, the real core's answers recorded through quillo-bridge, and the test
// `fake.core_answers` fails when the core answers a recorded case differently. A case that is
// not recorded throws; add it to the file and record it (tests/fake/core_answers.mjs --write).
import recorded from './coreAnswers.json';
import type { IntakeCore } from './core';
import type { ReadControl } from './longRead';
import type { FileStub, Version } from './types';

type Answer = { ok?: unknown; error?: string } | null;

// The recorded answer of `cmd` to `args`: its value, or its refusal thrown as the message.
function answer<T>(cmd: keyof typeof recorded, args: object): T {
  const key = JSON.stringify(args);
  const cases = recorded[cmd] as { args: object; answer: Answer }[];
  const found = cases.find((c) => JSON.stringify(c.args) === key)?.answer;
  if (!found) throw new Error(`no recorded core answer for ${cmd} ${key}: add it to coreAnswers.json`);
  if (found.error !== undefined) throw found.error;
  return found.ok as T;
}

const stubFields = ({ name, family, formatLabel }: FileStub): FileStub => ({ name, family, formatLabel });

export function fakeStub(name: string): FileStub {
  return answer('file_stub', { name });
}

export interface FakeFile {
  // What the file really is after reading (sniffing may change the family).
  realName?: string;
  error?: string;
  gate?: Promise<void>;
  directory?: boolean;
}

let sequence = 0;

export function fakeCore(files: Record<string, FakeFile> = {}) {
  const reads: string[] = [];
  const released: string[] = [];
  // The progress and abort signal each read by path was given, by path.
  const controls = new Map<string, ReadControl | undefined>();
  const core: IntakeCore = {
    inspectPaths: async (paths) => paths.map((path) => (files[path]?.directory ? 'directory' : 'file')),
    readVersionPath: async (path, control) => {
      reads.push(path);
      controls.set(path, control);
      const file = files[path] ?? {};
      await file.gate;
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (file.error) throw `无法读取「${name}」：${file.error}`;
      const stub = fakeStub(file.realName ?? name);
      return version({ ...stub, name }, path);
    },
    readVersionBytes: async (name) => version(fakeStub(name)),
    pastedTextVersion: async (text, letter) => ({
      ...version(fakeStub('x.txt')),
      ...answer<Partial<Version>>('pasted_text_version', { text, letter }),
    }),
    fileStub: async (name) => fakeStub(name),
    checkFileName: async (name) => answer('check_file_name', { name }),
    checkSameFamily: async (items) =>
      items.length === 0 ? null : answer('check_same_family', { items: items.map(stubFields) }),
    pickerExtensions: async (stub) => answer('picker_extensions', { stub: stubFields(stub) }),
    formatSize: async (bytes) => answer('format_size', { bytes }),
    releaseVersions: async (ids) => {
      released.push(...ids);
      return ids.length;
    },
  };
  return { core, reads, released, controls };
}

function version(stub: FileStub, path?: string): Version {
  sequence += 1;
  return {
    ...stub,
    id: `ver-test-${sequence}`,
    source: '本地文件',
    path,
    sizeBytes: 1,
    sizeLabel: answer('format_size', { bytes: 1 }),
    ext: '',
    lines: [],
  };
}

// A promise with its resolver, to hold a read back until the test lets it go.
export function gate(): { promise: Promise<void>; open: () => void } {
  let open = () => undefined as void;
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}
