// The review assistant of a window: explanations of single changes, batch classification and
// disagreement summaries, all through the shared cache and the active model connection.
import { sampleExplanation } from '../recent/sampleExplanation';
import { prepareBatch, type BatchChange, type PreparedBatch } from './batch';
import { CACHE_CLEARED, type CacheState, type ExplanationCache, type Resolved } from './cache';
import { cacheKey, connectionScope, excerptId } from './keys';
import {
  DISAGREEMENT_PROMPT_ID,
  explanationMessage,
  MULTI_VERSION_SYSTEM_PROMPT,
  REVIEW_PROMPT_ID,
  REVIEW_SYSTEM_PROMPT,
} from './prompts';
import { requestModel, type ModelConnection, type ModelPost } from './request';

export const DEFAULT_CLAUDE_BASE_URL = 'https://api.anthropic.com';
export const SETTINGS_NOT_READY = '请先完成本机模型配置迁移';
// The connection test sends this alone, without a system prompt.
export const PROBE_TEXT = 'Reply with OK.';
export { CACHE_CLEARED };

// The active preset as the assistant sees it.
export interface AssistantPreset extends ModelConnection {
  name: string;
  hasKey: boolean;
}

export interface AssistantEnvironment {
  cache: ExplanationCache;
  post: ModelPost;
  preset: () => AssistantPreset;
  settingsReady: () => boolean;
  // The key of a preset for a request (read under the settings lock); `unsavedKey` is one the
  // settings dialog holds for it, not yet saved.
  readKey: (preset: AssistantPreset, unsavedKey?: string) => Promise<string>;
  // Calls the listener when the settings change (another preset active, another model).
  subscribeSettings?: (listener: () => void) => () => void;
  // The ids of the versions on the left and right, for the sample pair's own explanations.
  pair?: () => { leftId: string; rightId: string } | null;
}

export interface ExplainOptions {
  force?: boolean;
  signal?: AbortSignal;
  allowBuiltIn?: boolean;
}

// Widgets showing explanations start afresh whenever this text changes.
export function aiScope(preset: AssistantPreset, resets: number, ready: boolean): string {
  return JSON.stringify([connectionScope(preset), preset.model, preset.provider, resets, ready]);
}

export class ReviewAssistant {
  constructor(private readonly env: AssistantEnvironment) {}

  get aiScope(): string {
    return aiScope(this.env.preset(), this.env.cache.resetCount, this.env.settingsReady());
  }

  // Called when the cache is cleared or replaced in another window, and when the settings
  // change: either may change `aiScope`.
  subscribe = (listener: () => void): (() => void) => {
    const stopCache = this.env.cache.subscribe(listener);
    const stopSettings = this.env.subscribeSettings?.(listener);
    return () => {
      stopCache();
      stopSettings?.();
    };
  };

  get modelName(): string {
    return this.env.preset().name;
  }

  explainKey = (left: string, right: string): Promise<string> =>
    cacheKey(this.env.preset(), REVIEW_PROMPT_ID, left, right);

  summaryKey = (input: string): Promise<string> =>
    cacheKey(this.env.preset(), DISAGREEMENT_PROMPT_ID, '', input);

  async explain(left: string, right: string, options: ExplainOptions = {}): Promise<Resolved> {
    const message = explanationMessage(left, right);
    const preset = this.env.preset();
    const generation = this.env.cache.generation;
    const key = await this.explainKey(left, right);
    if (options.allowBuiltIn !== false) {
      const builtIn = this.builtIn(preset, message);
      if (builtIn && this.env.cache.lookup(key) === undefined) return { note: builtIn, cached: false };
    }
    const excerpt = await excerptId(left, right);
    return this.env.cache.resolve(
      key,
      () => this.ask(preset, message, REVIEW_SYSTEM_PROMPT, options.signal),
      {
        force: options.force,
        generation,
        excerpt,
      },
    );
  }

  async summarize(input: string, options: { force?: boolean; signal?: AbortSignal } = {}): Promise<Resolved> {
    const preset = this.env.preset();
    const generation = this.env.cache.generation;
    const key = await this.summaryKey(input);
    return this.env.cache.resolve(
      key,
      () => this.ask(preset, input, MULTI_VERSION_SYSTEM_PROMPT, options.signal),
      { force: options.force, generation },
    );
  }

  prepareBatch(changes: readonly BatchChange[], signal?: AbortSignal): Promise<PreparedBatch> {
    return prepareBatch(changes, this.explainKey, (key) => this.env.cache.lookup(key), signal);
  }

  // Tests a connection as the settings dialog holds it: the shortest request the protocol
  // allows, with the key being typed for it (else its stored key). Resolves with the answer;
  // fails with the message an explanation would show. Nothing is cached.
  async testConnection(preset: AssistantPreset, unsavedKey?: string, signal?: AbortSignal): Promise<string> {
    signal?.throwIfAborted();
    const key = await this.env.readKey(preset, unsavedKey);
    return requestModel(this.env.post, preset, key, PROBE_TEXT, { minimal: true, signal });
  }

  // The stored answer for a key, if any.
  cached = (key: string): string | undefined => this.env.cache.lookup(key);

  clearCache = (): Promise<void> => this.env.cache.clear();

  // The cache as it stands, for attaching explanations to report items.
  notes = (): CacheState => this.env.cache.snapshot();

  private builtIn(preset: AssistantPreset, message: string): string | null {
    if (preset.provider !== 'claude' || preset.baseUrl !== DEFAULT_CLAUDE_BASE_URL || preset.hasKey)
      return null;
    const pair = this.env.pair?.();
    if (!pair) return null;
    const row = sampleExplanation(pair.leftId, pair.rightId, message);
    if (!row) return null;
    return JSON.stringify({ tag: row.tag, impact: `内置示例 · ${row.reason}`, check: row.check });
  }

  private async ask(
    preset: AssistantPreset,
    userText: string,
    systemPrompt: string,
    signal?: AbortSignal,
  ): Promise<string> {
    signal?.throwIfAborted();
    if (!this.env.settingsReady()) throw new Error(SETTINGS_NOT_READY);
    const key = await this.env.readKey(preset);
    return requestModel(this.env.post, preset, key, userText, { systemPrompt, signal });
  }
}
