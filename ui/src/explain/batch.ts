// Classifying every change of a pair in one batch: changes with the same texts share one
// request, answers already cached are shown at once, and at most two requests run at a time.

export interface BatchChange {
  sig: string;
  left: string;
  right: string;
}

export interface BatchJob {
  key: string;
  left: string;
  right: string;
  sigs: string[];
}

export interface PreparedBatch {
  total: number;
  hits: { sig: string; note: string }[];
  jobs: BatchJob[];
}

export async function prepareBatch(
  changes: readonly BatchChange[],
  keyOf: (left: string, right: string) => Promise<string>,
  lookup: (key: string) => string | undefined,
  signal?: AbortSignal,
): Promise<PreparedBatch> {
  const hits: PreparedBatch['hits'] = [];
  const jobs = new Map<string, BatchJob>();
  for (const change of changes) {
    signal?.throwIfAborted();
    const key = await keyOf(change.left, change.right);
    const note = lookup(key);
    if (note !== undefined) {
      hits.push({ sig: change.sig, note });
      continue;
    }
    const job = jobs.get(key);
    if (job) job.sigs.push(change.sig);
    else jobs.set(key, { key, left: change.left, right: change.right, sigs: [change.sig] });
  }
  return { total: changes.length, hits, jobs: [...jobs.values()] };
}

export interface BatchProgress {
  // sig → answer and whether it came from the cache, as results arrive.
  publish(sigs: readonly string[], note: string, cached: boolean): void;
}

// Runs a prepared batch; resolves when done or cancelled, rejects with the first failure of a
// pair of requests (unless cancelled meanwhile).
export async function runBatch(
  batch: PreparedBatch,
  request: (job: BatchJob) => Promise<{ note: string; cached: boolean }>,
  progress: BatchProgress,
  signal?: AbortSignal,
): Promise<void> {
  for (const hit of batch.hits) progress.publish([hit.sig], hit.note, true);
  for (let i = 0; i < batch.jobs.length; i += 2) {
    if (signal?.aborted) return;
    const pair = batch.jobs.slice(i, i + 2);
    const outcomes = await Promise.allSettled(
      pair.map(async (job) => {
        const { note, cached } = await request(job);
        if (!signal?.aborted) progress.publish(job.sigs, note, cached);
      }),
    );
    if (signal?.aborted) return;
    const failed = outcomes.find((outcome) => outcome.status === 'rejected');
    if (failed) throw failed.reason;
  }
}
