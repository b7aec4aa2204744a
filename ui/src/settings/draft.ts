// The settings dialog's working copy: the settings being edited plus the keys typed per preset.
// Every edit is a pure function of the draft, always about the active preset of the copy.
import {
  activePreset,
  defaultPreset,
  originOf,
  switchProvider,
  type AuthMode,
  type Preset,
  type Provider,
} from './presets';
import type { Settings } from './storedSettings';

export interface Draft {
  settings: Settings;
  keyEdits: ReadonlyMap<string, string>;
  // Once edited, stored changes from other windows no longer replace the copy.
  touched: boolean;
}

export const DRAFT_TEXTS = {
  needUrlAndModel: '请填写当前连接的接口地址和模型名称',
  customName: '自定义连接',
} as const;

export function startDraft(settings: Settings): Draft {
  return { settings, keyEdits: new Map(), touched: false };
}

function edit(draft: Draft, settings: Settings, keyEdits = draft.keyEdits): Draft {
  return { settings, keyEdits, touched: true };
}

function withActive(
  draft: Draft,
  change: (preset: Preset) => Preset,
  keyEdits?: ReadonlyMap<string, string>,
): Draft {
  const current = activePreset(draft.settings);
  if (!current) return draft;
  const presets = draft.settings.presets.map((preset) =>
    preset.id === current.id ? change(preset) : preset,
  );
  return edit(draft, { ...draft.settings, presets }, keyEdits);
}

export function chooseActive(draft: Draft, id: string): Draft {
  return edit(draft, { ...draft.settings, activeId: id });
}

export function addCustomPreset(draft: Draft, id: string): Draft {
  const preset = { ...defaultPreset('openai', id, DRAFT_TEXTS.customName), baseUrl: '', model: '' };
  return edit(draft, { ...draft.settings, presets: [...draft.settings.presets, preset], activeId: id });
}

// A base URL on another origin drops the key typed for the old one.
export function setBaseUrl(draft: Draft, baseUrl: string): Draft {
  const current = activePreset(draft.settings);
  if (!current) return draft;
  let keyEdits = draft.keyEdits;
  if (originOf(baseUrl) !== originOf(current.baseUrl) && keyEdits.has(current.id)) {
    const next = new Map(keyEdits);
    next.delete(current.id);
    keyEdits = next;
  }
  return withActive(draft, (preset) => ({ ...preset, baseUrl }), keyEdits);
}

export function setModel(draft: Draft, model: string): Draft {
  return withActive(draft, (preset) => ({ ...preset, model }));
}

export function setName(draft: Draft, name: string): Draft {
  return withActive(draft, (preset) => ({ ...preset, name }));
}

export function setProvider(draft: Draft, provider: Provider): Draft {
  return withActive(draft, (preset) => switchProvider(preset, provider));
}

export function setAuth(draft: Draft, auth: AuthMode): Draft {
  return withActive(draft, (preset) => ({ ...preset, auth }));
}

// The key typed for the active preset; an empty one deletes the stored key on save.
export function setKey(draft: Draft, key: string): Draft {
  const current = activePreset(draft.settings);
  if (!current) return draft;
  return edit(draft, draft.settings, new Map(draft.keyEdits).set(current.id, key));
}

export function removeActive(draft: Draft): Draft {
  const current = activePreset(draft.settings);
  if (!current || draft.settings.presets.length <= 1) return draft;
  const presets = draft.settings.presets.filter((preset) => preset.id !== current.id);
  const keyEdits = new Map(draft.keyEdits);
  keyEdits.delete(current.id);
  return edit(draft, { ...draft.settings, presets, activeId: presets[0].id }, keyEdits);
}

export interface KeyField {
  value: string;
  placeholder: string;
  // "清除此连接的密钥" is offered.
  canClear: boolean;
}

// The key field of the active preset: it shows only what was typed, never the stored key.
export function keyField(draft: Draft, stored: Settings): KeyField {
  const current = activePreset(draft.settings);
  if (!current) return { value: '', placeholder: '', canClear: false };
  const before = stored.presets.find((preset) => preset.id === current.id);
  const storedKey =
    !!before &&
    before.hasKey &&
    originOf(before.baseUrl) !== '' &&
    originOf(before.baseUrl) === originOf(current.baseUrl);
  const typed = draft.keyEdits.get(current.id);
  return {
    value: typed ?? '',
    placeholder: storedKey && typed === undefined ? '已保存 · 输入以替换' : '未保存，可重新填写',
    canClear: (storedKey || (typed !== undefined && typed !== '')) && typed !== '',
  };
}

// Refuses saving while the active preset lacks a base URL or a model name.
export function draftProblem(draft: Draft): string | null {
  const current = activePreset(draft.settings);
  if (!current || current.baseUrl.trim() === '' || current.model.trim() === '')
    return DRAFT_TEXTS.needUrlAndModel;
  return null;
}
