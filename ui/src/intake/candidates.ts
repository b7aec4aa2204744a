// Candidates from every origin: host paths, file objects, pasted text and the system
// clipboard. Producing a candidate reads nothing but names (and, for folders, path kinds).
import type { IntakeCore } from './core';
import { MSG } from './messages';
import { MAX_VERSIONS, type Candidate } from './types';

// The last part of a path; "未命名文件" stands in when there is none.
export function baseName(path: string): string {
  const parts = path.split('/');
  return parts[parts.length - 1] ?? '';
}

export async function candidatesFromPaths(core: IntakeCore, paths: readonly string[]): Promise<Candidate[]> {
  if (paths.length > MAX_VERSIONS) throw new Error(MSG.tooMany);
  if (paths.length === 0) return [];
  const kinds = await core.inspectPaths([...paths]);
  return Promise.all(
    paths.map(async (path, i): Promise<Candidate> => {
      if (kinds[i] === 'directory') {
        const name = baseName(path.replace(/\/+$/, '')) || path;
        return { kind: 'folder', read: async () => ({ kind: 'folder', value: { name, path } }) };
      }
      const name = baseName(path) || '未命名文件';
      return {
        kind: 'file',
        stub: await core.fileStub(name, ''),
        read: async (progress, signal) => ({
          kind: 'file',
          value: await core.readVersionPath(path, { progress, signal }),
        }),
      };
    }),
  );
}

// The part of a file object that intake needs; a DOM File satisfies it.
export interface FileLike {
  name: string;
  type: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export async function candidateFromFile(core: IntakeCore, file: FileLike): Promise<Candidate> {
  return {
    kind: 'file',
    stub: await core.fileStub(file.name, file.type),
    read: async (progress, signal) => ({
      kind: 'file',
      value: await core.readVersionBytes(file.name, new Uint8Array(await file.arrayBuffer()), file.type, {
        progress,
        signal,
      }),
    }),
  };
}

export function candidatesFromFiles(core: IntakeCore, files: readonly FileLike[]): Promise<Candidate[]> {
  if (files.length > MAX_VERSIONS) return Promise.reject(new Error(MSG.tooMany));
  return Promise.all(files.map((file) => candidateFromFile(core, file)));
}

// Pasted text for the slot `letter`. The core names it by its shape ("粘贴文本 A.json") and
// refuses blank text; the stub is the version's own classification.
export async function pastedTextCandidate(
  core: IntakeCore,
  text: string,
  letter: string,
): Promise<Candidate> {
  const version = await core.pastedTextVersion(text, letter);
  return { kind: 'file', stub: version, read: async () => ({ kind: 'file', value: version }) };
}
