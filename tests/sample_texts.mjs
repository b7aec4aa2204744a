// The texts of the built-in samples exactly as the UI defines them, compiled from its source
// (ui/src/recent/sampleTexts.ts): FIRST_TEXT … FOURTH_TEXT, each a list of lines.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');

export async function sampleTexts() {
  const ts = createRequire(join(repo, 'ui', 'package.json'))('typescript');
  const source = readFileSync(join(repo, 'ui', 'src', 'recent', 'sampleTexts.ts'), 'utf8');
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: {
      module: ts.ModuleKind.ESNext,
      target: ts.ScriptTarget.ES2022,
    },
  });
  return import(`data:text/javascript;base64,${Buffer.from(outputText).toString('base64')}`);
}
