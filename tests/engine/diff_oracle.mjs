// Differential test of diff_sequences against an independent implementation of the same
// exploration (npm `diff`'s diffArrays), on many random small sequences, through quillo-bridge
// in JSON-lines mode. Usage: node diff_oracle.mjs <path to quillo-bridge> [rounds]
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { diffArrays } from 'diff';

const bridgePath = process.argv[2];
const rounds = Number(process.argv[3] ?? 5000);
if (!bridgePath) {
  console.error('usage: node diff_oracle.mjs <quillo-bridge> [rounds]');
  process.exit(2);
}

// Small deterministic generator so a failure can be replayed.
let seed = 20240611;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (n) => Math.floor(random() * n);

function randomCase(i) {
  const alphabet = ['a', 'b', 'c', 'd', 'e', '', ' ', '甲', 'A'].slice(0, 1 + pick(9));
  const make = (n) => Array.from({ length: n }, () => alphabet[pick(alphabet.length)]);
  const old = make(pick(i % 10 === 0 ? 120 : 25));
  // Mostly edited copies (long equal runs, pruning engaged), sometimes unrelated sequences.
  let next = random() < 0.7 ? old.filter(() => random() > 0.15).map((x) => (random() < 0.1 ? alphabet[pick(alphabet.length)] : x)) : make(pick(25));
  if (random() < 0.3) next = next.concat(make(pick(4)));
  const args = { old, new: next };
  if (random() < 0.25) args.maxEditLength = pick(20);
  return args;
}

// The oracle's components in the command's record shape.
function expected(args) {
  const options = args.maxEditLength === undefined ? {} : { maxEditLength: args.maxEditLength };
  const result = diffArrays(args.old, args.new, options);
  if (result === undefined) return null;
  return result.map((c) => ({ count: c.count, added: c.added, removed: c.removed, value: c.value }));
}

const bridge = spawn(bridgePath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: bridge.stdout });
const pending = new Map();
lines.on('line', (line) => {
  if (line.trim() === '') return;
  const reply = JSON.parse(line);
  const resolve = pending.get(reply.id);
  if (resolve) {
    pending.delete(reply.id);
    resolve(reply);
  }
});
const call = (id, cmd, args) =>
  new Promise((resolve) => {
    pending.set(id, resolve);
    bridge.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
  });

// The Part's fixed examples first, then random pairs.
const fixed = [
  { old: 'A B C A B B A'.split(' '), new: 'C B A B A C'.split(' ') },
  { old: ['a', 'b'], new: ['c', 'd'] },
  { old: ['x', 'y'], new: ['y', 'x'] },
  { old: ['a', 'b', 'c'], new: ['x', 'y', 'z'], maxEditLength: 2 },
  { old: ['a', 'b', 'c'], new: ['x', 'y', 'z'], maxEditLength: 6 },
  { old: [], new: [] },
];
const cases = fixed.concat(Array.from({ length: rounds }, (_, i) => randomCase(i)));

// One request in flight at a time: the comparison is about answers, not about the bridge's
// concurrency.
let failures = 0;
for (let id = 0; id < cases.length; id++) {
  const args = cases[id];
  const reply = await call(id, 'diff_sequences', args);
  const want = JSON.stringify(expected(args));
  const got = 'ok' in reply ? JSON.stringify(reply.ok) : `error: ${reply.error}`;
  if (want !== got && failures++ < 5) {
    console.error(`case ${id} differs\n  args ${JSON.stringify(args)}\n  want ${want}\n  got  ${got}`);
  }
}
bridge.stdin.end();
await new Promise((resolve) => bridge.on('close', resolve));
console.log(`${cases.length} cases, ${failures} differing`);
process.exit(failures === 0 ? 0 : 1);
