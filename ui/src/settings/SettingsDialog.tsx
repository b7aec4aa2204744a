// "偏好设置": the model connections, the default views and the appearance, edited on a working
// copy and saved at once. Escape and the close button leave without saving (not while saving),
// Enter in a field saves, and the focus stays inside the dialog while it is open. The model tab
// also tests the connection as edited and clears the explanation cache of every window.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { CACHE_TEXTS, failureMessage, TEST_TEXTS, testSubject } from './connectionTest';
import { modeLabel, type DefaultViews } from '../workspace/modes';
import type { StoredTheme } from '../theme/theme';
import {
  addCustomPreset,
  chooseActive,
  draftProblem,
  keyField,
  removeActive,
  setAuth,
  setBaseUrl,
  setKey,
  setModel,
  setName,
  setProvider,
  startDraft,
  type Draft,
} from './draft';
import {
  activePreset,
  PROVIDER_LABELS,
  PROVIDERS,
  presetLabel,
  type AuthMode,
  type Preset,
  type Provider,
} from './presets';
import type { SettingsStore } from './settingsStore';
import { GROUP_MODES, type Settings } from './storedSettings';
import { UpdateRow } from './UpdateRow';
import type { UpdateSources } from './updateCheck';
import './settings.css';

type Tab = 'model' | 'views' | 'look';
const TABS: { id: Tab; label: string }[] = [
  { id: 'model', label: '模型与中转' },
  { id: 'views', label: '默认视图' },
  { id: 'look', label: '外观' },
];

const GROUPS: { group: keyof DefaultViews; label: string }[] = [
  { group: 'text', label: '文本' },
  { group: 'document', label: '文档' },
  { group: 'table', label: '表格' },
  { group: 'image', label: '图片' },
];

const THEMES: { theme: StoredTheme; label: string }[] = [
  { theme: 'system', label: '跟随系统' },
  { theme: 'light', label: '浅色' },
  { theme: 'dark', label: '深色' },
];

interface Props {
  open: boolean;
  store: SettingsStore;
  settings: Settings;
  onClose: () => void;
  onSaved: () => void;
  newId: () => string;
  update: { sources: UpdateSources; openPage: () => Promise<string | null> };
  // The review assistant's request path and cache.
  assistant: {
    testConnection: (preset: Preset, unsavedKey: string | undefined, signal: AbortSignal) => Promise<unknown>;
    clearCache: () => Promise<void>;
  };
  showToast: (text: string) => void;
}

interface TestStatus {
  text: string;
  running: boolean;
  failed: boolean;
}

export function SettingsDialog(props: Props) {
  return (
    <Dialog.Root open={props.open} onOpenChange={(open) => !open && props.onClose()}>
      {props.open && <SettingsContent {...props} />}
    </Dialog.Root>
  );
}

function Segmented<T extends string>({
  label,
  items,
  value,
  onChoose,
}: {
  label: string;
  items: { value: T; label: string }[];
  value: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div className="quillo-segmented" role="radiogroup" aria-label={label}>
      {items.map((item) => (
        <button
          key={item.value}
          type="button"
          role="radio"
          aria-checked={item.value === value}
          className={item.value === value ? 'is-on' : undefined}
          onClick={() => onChoose(item.value)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

function SettingsContent({ store, settings, onSaved, newId, update, assistant, showToast }: Props) {
  const [draft, setDraft] = useState<Draft>(() => startDraft(settings));
  const [base, setBase] = useState(settings);
  const [tab, setTab] = useState<Tab>('model');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const tabRefs = useRef<Record<Tab, HTMLButtonElement | null>>({ model: null, views: null, look: null });

  // Until the user edits, another window's save replaces the working copy.
  if (!draft.touched && settings !== base) {
    setBase(settings);
    setDraft(startDraft(settings));
  }

  // The connection test under way, if any: an edit of what it tests, a newer test or closing
  // the dialog abandons it and its result is never shown.
  const [test, setTest] = useState<TestStatus | null>(null);
  const testRun = useRef<AbortController | null>(null);
  useEffect(() => () => testRun.current?.abort(), []);
  const dropTest = () => {
    testRun.current?.abort();
    testRun.current = null;
    setTest(null);
  };

  const change = (next: Draft) => {
    if (testSubject(next) !== testSubject(draft)) dropTest();
    setDraft(next);
    setError('');
  };
  const preset = activePreset(draft.settings);
  const key = keyField(draft, base);

  const runTest = (tested: Preset) => {
    dropTest();
    const run = new AbortController();
    testRun.current = run;
    setTest({ text: TEST_TEXTS.running, running: true, failed: false });
    const settle = (status: TestStatus) => {
      if (testRun.current !== run) return;
      testRun.current = null;
      setTest(status);
    };
    assistant.testConnection(tested, draft.keyEdits.get(tested.id), run.signal).then(
      () => settle({ text: TEST_TEXTS.ok, running: false, failed: false }),
      (failure: unknown) => settle({ text: failureMessage(failure), running: false, failed: true }),
    );
  };
  const clearCache = () =>
    assistant.clearCache().then(
      () => showToast(CACHE_TEXTS.cleared),
      (failure: unknown) => showToast(failureMessage(failure)),
    );

  const save = async () => {
    if (saving) return;
    const problem = draftProblem(draft);
    if (problem) {
      setError(problem);
      return;
    }
    setSaving(true);
    setError('');
    try {
      await store.save(draft.settings, draft.keyEdits, base);
      onSaved();
    } catch (failure) {
      setError(typeof failure === 'string' ? failure : String(failure));
      setSaving(false);
    }
  };

  const onTabKey = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const index = (TABS.findIndex((t) => t.id === tab) + step + TABS.length) % TABS.length;
    setTab(TABS[index].id);
    tabRefs.current[TABS[index].id]?.focus();
  };

  const setViews = (views: DefaultViews) =>
    change({ ...draft, settings: { ...draft.settings, defaultViews: views }, touched: true });

  return (
    <Dialog.Portal>
      <Dialog.Overlay className="quillo-dialog-overlay" />
      <Dialog.Content
        className="quillo-dialog quillo-settings"
        aria-describedby={undefined}
        onEscapeKeyDown={(event) => saving && event.preventDefault()}
        onInteractOutside={(event) => event.preventDefault()}
      >
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <header className="quillo-settings-head">
            <Dialog.Title className="quillo-dialog-title">偏好设置</Dialog.Title>
            <Dialog.Close asChild>
              <button type="button" className="quillo-icon-button" aria-label="关闭设置" disabled={saving}>
                ×
              </button>
            </Dialog.Close>
          </header>
          <div className="quillo-settings-tabs" role="tablist" aria-label="偏好分区" onKeyDown={onTabKey}>
            {TABS.map((t) => (
              <button
                key={t.id}
                ref={(element) => {
                  tabRefs.current[t.id] = element;
                }}
                type="button"
                role="tab"
                id={`quillo-settings-tab-${t.id}`}
                aria-selected={tab === t.id}
                aria-controls={`quillo-settings-panel-${t.id}`}
                tabIndex={tab === t.id ? 0 : -1}
                className={tab === t.id ? 'is-on' : undefined}
                onClick={() => setTab(t.id)}
              >
                {t.label}
              </button>
            ))}
          </div>

          <div
            role="tabpanel"
            id="quillo-settings-panel-model"
            aria-labelledby="quillo-settings-tab-model"
            hidden={tab !== 'model'}
            className="quillo-settings-panel"
          >
            {preset && (
              <>
                <div className="quillo-settings-field">
                  <label htmlFor="quillo-settings-preset">当前连接</label>
                  <span className="quillo-settings-inline">
                    <select
                      id="quillo-settings-preset"
                      value={preset.id}
                      onChange={(event) => change(chooseActive(draft, event.target.value))}
                    >
                      {draft.settings.presets.map((p) => (
                        <option key={p.id} value={p.id}>
                          {presetLabel(p)}
                        </option>
                      ))}
                    </select>
                    <button
                      type="button"
                      className="quillo-link"
                      onClick={() => change(addCustomPreset(draft, newId()))}
                    >
                      添加自定义连接
                    </button>
                  </span>
                </div>
                <label className="quillo-settings-field">
                  <span>接口地址（Base URL）</span>
                  <input
                    type="text"
                    value={preset.baseUrl}
                    placeholder="https://…"
                    spellCheck={false}
                    onChange={(event) => change(setBaseUrl(draft, event.target.value))}
                  />
                </label>
                <label className="quillo-settings-field">
                  <span>模型名称</span>
                  <input
                    type="text"
                    value={preset.model}
                    placeholder="输入服务商提供的模型名"
                    spellCheck={false}
                    onChange={(event) => change(setModel(draft, event.target.value))}
                  />
                </label>
                <label className="quillo-settings-field">
                  <span>
                    API Key
                    {preset.provider === 'ollama' && (
                      <span className="quillo-settings-optional">（可选）</span>
                    )}
                  </span>
                  <input
                    type="password"
                    autoComplete="new-password"
                    value={key.value}
                    placeholder={key.placeholder}
                    onChange={(event) => change(setKey(draft, event.target.value))}
                  />
                </label>
                {key.canClear && (
                  <button type="button" className="quillo-link" onClick={() => change(setKey(draft, ''))}>
                    清除此连接的密钥
                  </button>
                )}
                <details className="quillo-settings-advanced">
                  <summary>高级设置</summary>
                  <label className="quillo-settings-field">
                    <span>连接名称</span>
                    <input
                      type="text"
                      value={preset.name}
                      onChange={(event) => change(setName(draft, event.target.value))}
                    />
                  </label>
                  <label className="quillo-settings-field">
                    <span>接口协议</span>
                    <select
                      value={preset.provider}
                      onChange={(event) => change(setProvider(draft, event.target.value as Provider))}
                    >
                      {PROVIDERS.map((provider) => (
                        <option key={provider} value={provider}>
                          {PROVIDER_LABELS[provider]}
                        </option>
                      ))}
                    </select>
                  </label>
                  {preset.provider === 'claude' && (
                    <label className="quillo-settings-field">
                      <span>认证方式</span>
                      <select
                        value={preset.auth ?? 'x-api-key'}
                        onChange={(event) => change(setAuth(draft, event.target.value as AuthMode))}
                      >
                        <option value="x-api-key">x-api-key</option>
                        <option value="bearer">Bearer</option>
                      </select>
                    </label>
                  )}
                  <button
                    type="button"
                    className="quillo-link quillo-danger"
                    disabled={draft.settings.presets.length <= 1}
                    onClick={() => change(removeActive(draft))}
                  >
                    删除此连接
                  </button>
                </details>
                <p className="quillo-settings-note">
                  {store.volatileKeys ? '浏览器密钥仅在当前页面会话内有效。' : '密钥存入系统密钥环。'}
                  保存后，审阅使用此连接。
                </p>
                <div className="quillo-settings-test">
                  <button
                    type="button"
                    className="quillo-button"
                    disabled={test?.running}
                    onClick={() => runTest(preset)}
                  >
                    测试连接
                  </button>
                  <button type="button" className="quillo-link" onClick={() => void clearCache()}>
                    清空解读缓存
                  </button>
                </div>
                <p
                  className={`quillo-settings-status${test?.failed ? ' is-failed' : ''}`}
                  role="status"
                  data-testid="connection-test"
                >
                  {test?.text}
                </p>
              </>
            )}
          </div>

          <div
            role="tabpanel"
            id="quillo-settings-panel-views"
            aria-labelledby="quillo-settings-tab-views"
            hidden={tab !== 'views'}
            className="quillo-settings-panel"
          >
            {GROUPS.map(({ group, label }) => (
              <div key={group} className="quillo-settings-row">
                <span className="quillo-settings-label">{label}</span>
                <Segmented
                  label={`${label}默认视图`}
                  items={GROUP_MODES[group].map((mode) => ({ value: mode, label: modeLabel(mode) }))}
                  value={draft.settings.defaultViews[group]}
                  onChoose={(mode) => setViews({ ...draft.settings.defaultViews, [group]: mode })}
                />
              </div>
            ))}
            <p className="quillo-settings-note">三至五份文本自动进入总览。Word 的页面视觉回退为原件对照。</p>
          </div>

          <div
            role="tabpanel"
            id="quillo-settings-panel-look"
            aria-labelledby="quillo-settings-tab-look"
            hidden={tab !== 'look'}
            className="quillo-settings-panel"
          >
            <div className="quillo-settings-row">
              <span className="quillo-settings-label">外观模式</span>
              <Segmented
                label="外观模式"
                items={THEMES.map(({ theme, label }) => ({ value: theme, label }))}
                value={draft.settings.theme}
                onChoose={(theme) =>
                  change({ ...draft, settings: { ...draft.settings, theme }, touched: true })
                }
              />
            </div>
            <UpdateRow sources={update.sources} openPage={update.openPage} />
          </div>

          <footer className="quillo-settings-foot">
            <p className="quillo-settings-error" role="alert">
              {error}
            </p>
            <Dialog.Close asChild>
              <button type="button" className="quillo-button" disabled={saving}>
                取消
              </button>
            </Dialog.Close>
            <button type="submit" className="quillo-button quillo-primary" disabled={saving}>
              保存设置
            </button>
          </footer>
        </form>
      </Dialog.Content>
    </Dialog.Portal>
  );
}
