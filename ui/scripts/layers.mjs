// The UI's folders under src/ are layers (bridge, intake, workspace, review, recent, app, …). A
// layer may use another only when that one never uses it back, directly or through others, so
// that each can be read and tested without the ones above it. Type-only imports count too:
// they tie the two layers' records together all the same. Tests are left out.
//
// node scripts/layers.mjs exits 1 and names each cycle with one import per step.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

// layer → layer it imports → the first such import seen ("file → specifier").
function layerEdges(src) {
  const layerOf = (file) =>
    relative(src, file)
      .split('/')[0]
      .replace(/\.tsx?$/, '');
  const edges = new Map();
  for (const file of sourceFiles(src)) {
    const from = layerOf(file);
    const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
    for (const { fileName } of importedFiles) {
      if (!fileName.startsWith('.')) continue;
      const to = layerOf(resolve(dirname(file), fileName));
      if (to === from || to.startsWith('..')) continue;
      if (!edges.has(from)) edges.set(from, new Map());
      if (!edges.get(from).has(to)) edges.get(from).set(to, `${relative(src, file)} → ${fileName}`);
    }
  }
  return edges;
}

// The shortest chain of layers from `start` to `goal`, or null.
function shortestPath(edges, start, goal) {
  const previous = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const at = queue.shift();
    if (at === goal) break;
    for (const next of edges.get(at)?.keys() ?? []) {
      if (!previous.has(next)) {
        previous.set(next, at);
        queue.push(next);
      }
    }
  }
  if (!previous.has(goal)) return null;
  const path = [];
  for (let at = goal; at !== null; at = previous.get(at)) path.unshift(at);
  return path;
}

// One cycle per set of layers that use each other (every elementary cycle would be too many to
// read): for each import that closes a loop, the shortest way back. Each cycle is a list of
// steps { from, to, via }, the last step returning to the first layer.
export function layerCycles(src) {
  const edges = layerEdges(src);
  const cycles = new Map();
  for (const [from, targets] of edges) {
    for (const to of targets.keys()) {
      const back = shortestPath(edges, to, from);
      if (!back) continue;
      const loop = [from, ...back];
      const name = [...new Set(loop)].sort().join(' ');
      if (cycles.has(name)) continue;
      cycles.set(
        name,
        loop.slice(1).map((layer, i) => ({ from: loop[i], to: layer, via: edges.get(loop[i]).get(layer) })),
      );
    }
  }
  return [...cycles.values()];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const cycles = layerCycles(resolve(dirname(fileURLToPath(import.meta.url)), '../src'));
  for (const steps of cycles) {
    console.error(`import cycle between layers: ${[steps[0].from, ...steps.map((s) => s.to)].join(' → ')}`);
    for (const step of steps) console.error(`  ${step.via}`);
  }
  process.exit(cycles.length > 0 ? 1 : 0);
}
