// The UI's layering rules: ESLint keeps the transport inside the bridge module, and the layer
// check keeps the folders free of import cycles.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { afterAll, describe, expect, it } from 'vitest';
import { layerCycles } from './layers.mjs';

const ui = resolve(dirname(fileURLToPath(import.meta.url)), '..');

// Loading ESLint with the TypeScript parser takes seconds on a busy machine.
describe('ESLint keeps the transport in the bridge module', { timeout: 60_000 }, () => {
  const eslint = new ESLint({ cwd: ui });
  const rulesHit = async (code, file) =>
    (await eslint.lintText(code, { filePath: join(ui, file) }))[0].messages.map((m) => m.ruleId);

  it.each([
    ['a bare fetch', "void fetch('/x');", 'no-restricted-globals'],
    ['window.fetch', "void window.fetch('/x');", 'no-restricted-properties'],
    ['globalThis.fetch', "void globalThis.fetch('/x');", 'no-restricted-properties'],
    ['an invoke path in a string', "export const p = '/invoke/read_version';", 'no-restricted-syntax'],
    ['a host path in a template', 'export const p = (n: string) => `/host/${n}`;', 'no-restricted-syntax'],
    ['the transport module', "export { transport } from '../bridge/transport';", 'no-restricted-imports'],
  ])('refuses %s outside src/bridge', async (_what, code, rule) => {
    expect(await rulesHit(code, 'src/review/probe.ts')).toContain(rule);
    expect(await rulesHit(code, 'src/bridge/probe.ts')).not.toContain(rule);
  });

  it('lets other paths and names through', async () => {
    expect(
      await rulesHit("export const p = '/invoker'; export const fetchAll = 1;", 'src/app/probe.ts'),
    ).toEqual([]);
  });
});

describe('layer cycles', () => {
  const root = mkdtempSync(join(tmpdir(), 'quillo-layers-'));
  afterAll(() => rmSync(root, { recursive: true, force: true }));
  const tree = (name, files) => {
    const src = join(root, name);
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(src, path)), { recursive: true });
      writeFileSync(join(src, path), text);
    }
    return src;
  };

  it('names a cycle through three layers by one import per step, type-only imports included', () => {
    const src = tree('loop', {
      'intake/a.ts': "import { b } from '../recent/b';\nexport const a = b;\n",
      'recent/b.ts': "import { c } from '../workspace/c';\nexport const b = c;\n",
      'workspace/c.ts': "import type { T } from '../intake/types';\nexport const c: T = 1;\n",
      'intake/types.ts': 'export type T = number;\n',
      'intake/a.test.ts': "import '../app/x';\n",
      'app/x.ts': "import '../intake/a';\n",
    });
    const cycles = layerCycles(src);
    expect(cycles).toHaveLength(1);
    expect(cycles[0].map((step) => step.from).sort()).toEqual(['intake', 'recent', 'workspace']);
    expect(cycles[0].map((step) => step.via)).toContain('workspace/c.ts → ../intake/types');
  });

  it('accepts imports in one direction and imports within a layer', () => {
    const src = tree('layered', {
      'app/x.ts': "import '../intake/a';\nimport './y';\n",
      'app/y.ts': "import './x';\n",
      'intake/a.ts': "import '../bridge';\n",
      'bridge/index.ts': 'export {};\n',
    });
    expect(layerCycles(src)).toEqual([]);
  });

  it('finds none in the UI', () => {
    expect(layerCycles(join(ui, 'src'))).toEqual([]);
  });
});
