// Answers of the core kept per input, so that toggling an option or a view back shows the
// earlier result at once. Keys embed the version ids and options the answer was made from.
// Bounded: the least recently used answers go first, so long sessions do not keep every diff.

export class CoreCache<T> {
  private readonly entries = new Map<string, { promise: Promise<T>; value?: T; done: boolean }>();

  constructor(private readonly capacity = 24) {}

  // The finished answer for `key`, if there is one.
  peek(key: string): T | undefined {
    const entry = this.entries.get(key);
    if (!entry?.done) return undefined;
    this.touch(key, entry);
    return entry.value;
  }

  // The answer for `key`, computed once; a failed computation is forgotten so it can be retried.
  get(key: string, compute: () => Promise<T>): Promise<T> {
    const existing = this.entries.get(key);
    if (existing) {
      this.touch(key, existing);
      return existing.promise;
    }
    const entry: { promise: Promise<T>; value?: T; done: boolean } = { promise: compute(), done: false };
    entry.promise.then(
      (value) => {
        entry.value = value;
        entry.done = true;
      },
      () => {
        if (this.entries.get(key) === entry) this.entries.delete(key);
      },
    );
    this.entries.set(key, entry);
    while (this.entries.size > this.capacity) this.entries.delete(this.entries.keys().next().value!);
    return entry.promise;
  }

  private touch(key: string, entry: { promise: Promise<T>; value?: T; done: boolean }) {
    this.entries.delete(key);
    this.entries.set(key, entry);
  }
}
