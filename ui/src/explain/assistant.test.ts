import { describe, expect, it, vi } from 'vitest';
import { runBatch, type BatchJob } from './batch';
import { ExplanationCache } from './cache';
import { ReviewAssistant, type AssistantPreset } from './assistant';
import type { ModelPost } from './request';

const relay: AssistantPreset = {
  id: 'p1',
  name: '中转',
  provider: 'openai',
  baseUrl: 'https://relay.example/v1',
  model: 'm1',
  hasKey: true,
};
const sampleClaude: AssistantPreset = {
  id: 'legacy-claude',
  name: 'Claude',
  provider: 'claude',
  baseUrl: 'https://api.anthropic.com',
  model: 'claude-sonnet-4-5',
  auth: 'x-api-key',
  hasKey: false,
};

function setup(preset: AssistantPreset = relay, options: { ready?: boolean; pair?: [string, string] } = {}) {
  let active = preset;
  const seen: unknown[] = [];
  const post = vi.fn<ModelPost>(async (request) => {
    seen.push(request.body);
    return [
      200,
      JSON.stringify({
        choices: [{ message: { content: `{"tag":"数据变更","impact":"第${seen.length}次"}` } }],
      }),
    ];
  });
  const cache = new ExplanationCache({});
  const assistant = new ReviewAssistant({
    cache,
    post,
    preset: () => active,
    settingsReady: () => options.ready ?? true,
    readKey: async (p) => (p.hasKey ? 'sk' : ''),
    pair: () => (options.pair ? { leftId: options.pair[0], rightId: options.pair[1] } : null),
  });
  return { assistant, post, cache, setPreset: (next: AssistantPreset) => (active = next) };
}

describe('ReviewAssistant.explain', () => {
  it('answers again from the cache, anew when forced, and per model name', async () => {
    const { assistant, post, setPreset } = setup();
    expect(await assistant.explain('a', 'b')).toEqual({
      note: '{"tag":"数据变更","impact":"第1次"}',
      cached: false,
    });
    expect((await assistant.explain('a', 'b')).cached).toBe(true);
    expect(post).toHaveBeenCalledTimes(1);
    expect(post.mock.calls[0][0].body.messages).toEqual([
      expect.objectContaining({ role: 'system' }),
      { role: 'user', content: '原文：\na\n修订：\nb' },
    ]);
    expect(await assistant.explain('a', 'b', { force: true })).toMatchObject({ cached: false });
    expect(post).toHaveBeenCalledTimes(2);

    const scope = assistant.aiScope;
    setPreset({ ...relay, model: 'm2' });
    expect(assistant.aiScope).not.toBe(scope);
    expect((await assistant.explain('a', 'b')).cached).toBe(false);
    setPreset(relay);
    expect((await assistant.explain('a', 'b')).note).toContain('第2次');
    expect(assistant.notes().entries).toHaveLength(2);
  });

  it('shows the sample pair’s own explanation without a request, only where it applies', async () => {
    const needle = '给开发者用的';
    const sample = setup(sampleClaude, { pair: ['sample-v1', 'sample-v2'] });
    const { note, cached } = await sample.assistant.explain(`一个${needle}工具`, '文件比较工具');
    expect(cached).toBe(false);
    expect(JSON.parse(note)).toMatchObject({
      tag: '范围变化',
      impact: expect.stringMatching(/^内置示例 · /),
    });
    expect(sample.post).not.toHaveBeenCalled();
    expect(sample.assistant.notes().entries).toEqual([]);

    // Elsewhere the request goes out (and fails here: no key, or a Claude answer missing).
    for (const other of [
      setup(sampleClaude, { pair: ['sample-v2', 'sample-v1'] }),
      setup({ ...sampleClaude, hasKey: true }, { pair: ['sample-v1', 'sample-v2'] }),
      setup({ ...sampleClaude, baseUrl: 'https://api.anthropic.com/' }, { pair: ['sample-v1', 'sample-v2'] }),
    ]) {
      await expect(other.assistant.explain(needle, 'x')).rejects.toThrow(/API Key|模型未返回文本/);
    }
    await expect(sample.assistant.explain(needle, 'x', { allowBuiltIn: false })).rejects.toThrow(
      '请先在偏好设置里填写 API Key',
    );
  });

  it('refuses to send before settings are ready', async () => {
    const { assistant, post } = setup(relay, { ready: false });
    await expect(assistant.explain('a', 'b')).rejects.toThrow('请先完成本机模型配置迁移');
    expect(post).not.toHaveBeenCalled();
  });

  it('summarises with its own prompt and key, cached like an explanation', async () => {
    const { assistant, post } = setup();
    await assistant.summarize('{"base":"A"}');
    expect((await assistant.summarize('{"base":"A"}')).cached).toBe(true);
    expect(post).toHaveBeenCalledTimes(1);
    expect((post.mock.calls[0][0].body.messages as { content: string }[])[0].content).toMatch(
      /^你是多版本校对助手/,
    );
    expect(await assistant.summaryKey('{"base":"A"}')).not.toBe(
      await assistant.explainKey('', '{"base":"A"}'),
    );
  });
});

describe('batch classification', () => {
  it('sends one request for identical changes and publishes it to all of them', async () => {
    const { assistant, post } = setup();
    await assistant.explain('cached', 'x');
    const changes = [
      { sig: 'c0', left: 'cached', right: 'x' },
      ...Array.from({ length: 10 }, (_, i) => ({ sig: `s${i}`, left: 'same', right: 'y' })),
      { sig: 'o', left: 'other', right: 'z' },
    ];
    const batch = await assistant.prepareBatch(changes);
    expect(batch.total).toBe(12);
    expect(batch.hits.map((hit) => hit.sig)).toEqual(['c0']);
    expect(batch.jobs.map((job) => job.sigs.length)).toEqual([10, 1]);

    const published = new Map<string, boolean>();
    await runBatch(batch, (job) => assistant.explain(job.left, job.right, { allowBuiltIn: false }), {
      publish: (sigs, _, cached) => sigs.forEach((sig) => published.set(sig, cached)),
    });
    expect(published.size).toBe(12);
    expect(published.get('c0')).toBe(true);
    expect(published.get('s9')).toBe(false);
    expect(post).toHaveBeenCalledTimes(3);
  });

  it('runs two at a time, stops on a failure, and stops publishing on cancel', async () => {
    const jobs: BatchJob[] = Array.from({ length: 5 }, (_, i) => ({
      key: `k${i}`,
      left: '',
      right: '',
      sigs: [`s${i}`],
    }));
    let running = 0;
    let peak = 0;
    const started: string[] = [];
    const request = async (job: BatchJob) => {
      started.push(job.key);
      peak = Math.max(peak, ++running);
      await new Promise((r) => setTimeout(r, 1));
      running--;
      if (job.key === 'k3') throw new Error('HTTP 429 · 请求限流或配额不足，请稍后重试');
      return { note: job.key, cached: false };
    };
    const published: string[] = [];
    const progress = { publish: (sigs: readonly string[]) => published.push(...sigs) };
    await expect(runBatch({ total: 5, hits: [], jobs }, request, progress)).rejects.toThrow('HTTP 429');
    expect(peak).toBe(2);
    expect(started).toEqual(['k0', 'k1', 'k2', 'k3']);
    expect(published).toEqual(['s0', 's1', 's2']);

    const cancel = new AbortController();
    started.length = 0;
    published.length = 0;
    const cancelling = async (job: BatchJob) => {
      const result = await request(job);
      if (job.key === 'k0') cancel.abort();
      return result;
    };
    await runBatch({ total: 5, hits: [], jobs }, cancelling, progress, cancel.signal);
    expect(started).toEqual(['k0', 'k1']);
    expect(published).toEqual([]);
  });
});
