// The built-in sample comparisons: four text versions that are never read from disk, and
// the two presets the home screen offers. The versions' lines and headings come from the
// core's reader (as for any file), their identity and display fields are fixed here.
import type { IntakeCore } from '../intake/core';
import type { Version } from '../intake/types';
import { FIRST_TEXT, FOURTH_TEXT, SECOND_TEXT, THIRD_TEXT } from './sampleTexts';

interface SampleDefinition {
  id: string;
  name: string;
  source: string;
  // A fixed display size, not the size of the text.
  sizeBytes: number;
  lines: readonly string[];
}

export const SAMPLE_DEFINITIONS: readonly SampleDefinition[] = [
  { id: 'sample-v1', name: '方案初稿.md', source: '示例 · 本地文件', sizeBytes: 1218, lines: FIRST_TEXT },
  {
    id: 'sample-v2',
    name: 'Claude 改写.md',
    source: '示例 · 粘贴自 Claude',
    sizeBytes: 1412,
    lines: SECOND_TEXT,
  },
  {
    id: 'sample-v3',
    name: 'GPT 改写.md',
    source: '示例 · 粘贴自 ChatGPT',
    sizeBytes: 1320,
    lines: THIRD_TEXT,
  },
  {
    id: 'sample-v4',
    name: 'Gemini 改写.md',
    source: '示例 · 粘贴自 Gemini',
    sizeBytes: 1296,
    lines: FOURTH_TEXT,
  },
];

export interface SamplePreset {
  id: string;
  title: string;
  countLabel: string;
  versionIds: readonly string[];
}

export const SAMPLE_PRESETS: readonly SamplePreset[] = [
  {
    id: 'preset-4ver',
    title: '方案初稿.md 等 4 个版本',
    countLabel: '4 个版本',
    versionIds: ['sample-v1', 'sample-v2', 'sample-v3', 'sample-v4'],
  },
  {
    id: 'preset-pair',
    title: '方案初稿.md → Claude 改写.md',
    countLabel: '8 处改动',
    versionIds: ['sample-v1', 'sample-v2'],
  },
];

// True when the versions are exactly a preset's (same ids, order and count): such a
// comparison is never recorded in the recent list.
export function isSamplePreset(versions: readonly { id: string }[]): boolean {
  return SAMPLE_PRESETS.some(
    ({ versionIds }) =>
      versionIds.length === versions.length && versionIds.every((id, i) => versions[i].id === id),
  );
}

async function sampleVersion(core: IntakeCore, sample: SampleDefinition): Promise<Version> {
  const bytes = new TextEncoder().encode(sample.lines.join('\n'));
  const read = await core.readVersionBytes(sample.name, bytes, 'text/markdown');
  // The reader's cached copy is never used: samples are text and carry their lines (all of
  // them: the record holds the first few only).
  void core.releaseVersions([read.id]).catch(() => undefined);
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  const { path, displayPath, ...rest } = read;
  return {
    ...rest,
    lines: [...sample.lines],
    lineCount: sample.lines.length,
    id: sample.id,
    name: sample.name,
    source: sample.source,
    sizeBytes: sample.sizeBytes,
    sizeLabel: await core.formatSize(sample.sizeBytes),
  };
}

// The four sample versions, made once per window so that the same records come back each
// time (choosing a preset again then resumes the comparison shown before).
export function sampleVersionLoader(core: IntakeCore): () => Promise<readonly Version[]> {
  let loading: Promise<readonly Version[]> | null = null;
  return () => {
    loading ??= Promise.all(SAMPLE_DEFINITIONS.map((sample) => sampleVersion(core, sample))).catch(
      (error) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
}

export function presetVersions(preset: SamplePreset, all: readonly Version[]): Version[] {
  return preset.versionIds.map((id) => all.find((v) => v.id === id)).filter((v): v is Version => !!v);
}
