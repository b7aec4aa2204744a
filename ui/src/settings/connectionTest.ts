// The settings dialog's connection test: what a test is about, and the texts of its status line.
// A test is about the active preset as edited and the key typed for it; once either changes, an
// older test's result no longer applies and is never shown.
import type { Draft } from './draft';
import { activePreset } from './presets';

export const TEST_TEXTS = {
  running: '正在测试…',
  ok: '连接成功 · 模型已回复',
} as const;

export const CACHE_TEXTS = {
  cleared: '已清空解读缓存',
} as const;

export function testSubject(draft: Draft): string {
  const preset = activePreset(draft.settings);
  return JSON.stringify([preset ?? null, preset ? (draft.keyEdits.get(preset.id) ?? null) : null]);
}

// A failure as the message to show: the settings' own refusals are strings, a request's are
// errors carrying their message.
export const failureMessage = (failure: unknown): string =>
  failure instanceof Error ? failure.message : String(failure);
