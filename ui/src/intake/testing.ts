// A small stand-in for the core's intake commands, for tests of staging and imports: a few
// extensions, the family check's message, and files whose reads can be held back.
import type { IntakeCore } from './core';
import type { FileStub, Version } from './types';

const FAMILIES: Record<string, [string, string]> = {
  txt: ['text', '纯文本'],
  md: ['text', 'Markdown'],
  json: ['text', 'JSON'],
  png: ['image', 'PNG 图片'],
  docx: ['word', 'Word 正文'],
};

export function fakeStub(name: string): FileStub {
  const ext = name.includes('.') ? name.slice(name.lastIndexOf('.') + 1).toLowerCase() : '';
  const [family, formatLabel] = FAMILIES[ext] ?? ['text', `${ext.toUpperCase()} 文本`];
  return { name, family, formatLabel };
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
  const core: IntakeCore = {
    inspectPaths: async (paths) => paths.map((path) => (files[path]?.directory ? 'directory' : 'file')),
    readVersionPath: async (path) => {
      reads.push(path);
      const file = files[path] ?? {};
      await file.gate;
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (file.error) throw `无法读取「${name}」：${file.error}`;
      const stub = fakeStub(file.realName ?? name);
      return version({ ...stub, name }, path);
    },
    readVersionBytes: async (name) => version(fakeStub(name)),
    pastedTextVersion: async (text, letter) => {
      if (text.trim() === '') throw '剪贴板里没有可比较的文本或文件';
      const ext = /^\s*[[{][\s\S]*[\]}]\s*$/.test(text) ? 'json' : 'txt';
      return { ...version(fakeStub(`粘贴文本 ${letter}.${ext}`)), source: '来自剪贴板' };
    },
    fileStub: async (name) => fakeStub(name),
    checkFileName: async (name) =>
      /\.(zip|gz)$/i.test(name) ? `「${name}」是压缩包，请解压后选择其中的文件。` : null,
    checkSameFamily: async (items) => {
      const [first, ...rest] = items;
      const other = rest.find(
        (item) =>
          item.family !== first.family || (first.family === 'text' && item.formatLabel !== first.formatLabel),
      );
      if (!first || !other) return null;
      return `无法跨类型比较「${first.name}」（${first.formatLabel}）和「${other.name}」（${other.formatLabel}）。请选择与「${first.name}」同类的文件。`;
    },
    pickerExtensions: async (stub) => (stub.family === 'word' ? ['docx'] : []),
    releaseVersions: async (ids) => {
      released.push(...ids);
      return ids.length;
    },
  };
  return { core, reads, released };
}

function version(stub: FileStub, path?: string): Version {
  sequence += 1;
  return { ...stub, id: `ver-test-${sequence}`, source: '本地文件', path, sizeBytes: 1, ext: '', lines: [] };
}

// A promise with its resolver, to hold a read back until the test lets it go.
export function gate(): { promise: Promise<void>; open: () => void } {
  let open = () => undefined as void;
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}
