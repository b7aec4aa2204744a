// The UI's test fake of the core (ui/src/intake/testing.ts) answers from ui/src/intake/
// coreAnswers.json instead of re-implementing the core's rules. This runs every recorded case
// through the real core (quillo-bridge, JSON lines) and fails when an answer differs; with
// --write it records the answers afresh (the cases stay as listed).
//   node core_answers.mjs <quillo-bridge> [--write]
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const [bridgePath, mode] = process.argv.slice(2);
const file = join(dirname(fileURLToPath(import.meta.url)), '../../ui/src/intake/coreAnswers.json');
const recorded = JSON.parse(readFileSync(file, 'utf8'));

const child = spawn(bridgePath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const waiting = new Map();
createInterface({ input: child.stdout }).on('line', (line) => {
  const answer = JSON.parse(line);
  waiting.get(answer.id)?.(answer);
  waiting.delete(answer.id);
});
let nextId = 1;
function call(cmd, args) {
  const id = nextId++;
  child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
  return new Promise((resolve) => waiting.set(id, resolve));
}

// What the fake hands out of an answer: the value, or the refusal's message. A pasted version
// keeps only the fields that do not change from run to run (its id and lines do).
async function answerOf(cmd, args) {
  const answer = await call(cmd, args);
  if ('error' in answer) return { error: answer.error };
  if (cmd !== 'pasted_text_version') return { ok: answer.ok };
  const { name, family, formatLabel, source, ext } = answer.ok;
  return { ok: { name, family, formatLabel, source, ext } };
}

let failed = false;
const fresh = {};
for (const [cmd, cases] of Object.entries(recorded)) {
  fresh[cmd] = [];
  for (const { args, answer } of cases) {
    const real = await answerOf(cmd, args);
    fresh[cmd].push({ args, answer: real });
    if (mode === '--write') continue;
    try {
      assert.deepEqual(answer, real);
    } catch {
      failed = true;
      console.error(
        `not ok - ${cmd} ${JSON.stringify(args)}: recorded ${JSON.stringify(answer)}, core ${JSON.stringify(real)}`,
      );
    }
  }
}
child.stdin.end();
if (mode === '--write') writeFileSync(file, JSON.stringify(fresh, null, 2) + '\n');
else if (failed) console.error(`run: node ${process.argv[1]} <quillo-bridge> --write`);
process.exit(failed ? 1 : 0);
