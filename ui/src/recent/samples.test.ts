import { describe, expect, it } from 'vitest';
import { fakeCore } from '../intake/testing';
import { sampleExplanation } from './sampleExplanation';
import { FIRST_TEXT, FOURTH_TEXT, SECOND_TEXT, THIRD_TEXT } from './sampleTexts';
import { isSamplePreset, presetVersions, SAMPLE_PRESETS, sampleVersionLoader } from './samples';

describe('sample texts', () => {
  it.each([
    ['first', FIRST_TEXT, 32, 3, 'Quillo 是一个给开发者用的文件比较工具。'],
    ['second', SECOND_TEXT, 32, 14, '- 选中一处变化，让 AI 解释改动的原因'],
    ['third', THIRD_TEXT, 33, 16, '- 一次比较多个版本，找出它们的共同点与分歧'],
    ['fourth', FOURTH_TEXT, 31, 25, '2. 新增用绿色，删除用红色，并配合 + 与 − 符号。'],
  ])('the %s text has %i lines, with its edits in place', (_, text, count, lineNo, line) => {
    expect(text).toHaveLength(count);
    expect(text[lineNo - 1]).toBe(line);
    expect(text[text.length - 1]).toBe('- 邀请 5 位常用 AI 写作的用户试用两周');
  });

  it('keeps the untouched lines and uses the minus sign in the fourth text', () => {
    expect(SECOND_TEXT.slice(8, 13)).toEqual([
      '',
      '## 核心功能',
      '',
      '- 放入两个文件，左右对照显示差异',
      '- 左右滚动同步，差异之间可以快速跳转',
    ]);
    expect(FOURTH_TEXT.slice(11, 14)).toEqual([
      '- 放入两个文件，左右对照显示差异',
      '- 支持滚动同步',
      '- 选中一处变化，让 AI 解释改动的原因',
    ]);
    expect(FOURTH_TEXT[24].codePointAt(FOURTH_TEXT[24].indexOf('与') + 2)).toBe(0x2212);
  });
});

describe('sample versions', () => {
  it('are read once per window, with fixed ids, names, sources, sizes, the core size labels and no path', async () => {
    const { core, released } = fakeCore();
    const load = sampleVersionLoader(core);
    const all = await load();
    expect(
      all.map(({ id, name, source, sizeBytes, sizeLabel, path }) => [
        id,
        name,
        source,
        sizeBytes,
        sizeLabel,
        path,
      ]),
    ).toEqual([
      ['sample-v1', '方案初稿.md', '示例 · 本地文件', 1218, '1.2 KB', undefined],
      ['sample-v2', 'Claude 改写.md', '示例 · 粘贴自 Claude', 1412, '1.4 KB', undefined],
      ['sample-v3', 'GPT 改写.md', '示例 · 粘贴自 ChatGPT', 1320, '1.3 KB', undefined],
      ['sample-v4', 'Gemini 改写.md', '示例 · 粘贴自 Gemini', 1296, '1.3 KB', undefined],
    ]);
    expect(all.every((v) => v.family === 'text' && v.formatLabel === 'Markdown')).toBe(true);
    expect(released).toHaveLength(4);
    expect(await load()).toBe(all);
  });

  it('make up the two presets, which alone are not recorded', async () => {
    const all = await sampleVersionLoader(fakeCore().core)();
    expect(
      SAMPLE_PRESETS.map((p) => [p.id, p.title, p.countLabel, presetVersions(p, all).map((v) => v.name)]),
    ).toEqual([
      [
        'preset-4ver',
        '方案初稿.md 等 4 个版本',
        '4 个版本',
        ['方案初稿.md', 'Claude 改写.md', 'GPT 改写.md', 'Gemini 改写.md'],
      ],
      ['preset-pair', '方案初稿.md → Claude 改写.md', '8 处改动', ['方案初稿.md', 'Claude 改写.md']],
    ]);
    expect(isSamplePreset(all.slice(0, 2))).toBe(true);
    expect(isSamplePreset(all)).toBe(true);
    expect(isSamplePreset(all.slice(0, 3))).toBe(false);
    expect(isSamplePreset([all[1], all[0]])).toBe(false);
  });
});

describe('sampleExplanation', () => {
  it.each([
    ['a deleted opening line', 'Quillo 是一个给开发者用的文件比较工具。', '范围变化', 'Mac 上的'],
    ['the removed remark', '现有的 diff 工具大多只照顾代码，界面也偏复杂。', '约束删减', '同组 C 版本'],
    ['a jump line', '- 左右滚动同步，差异之间可以快速跳转', '范围变化', '跳转快捷键'],
    [
      'the format line',
      '第一版支持纯文本、Markdown 和常见代码文件，Word 与 PDF 在后续版本加入。',
      '措辞润色',
      '选型与排期',
    ],
    ['the colour line', '2. 新增用绿色，删除用红色，同时配合符号，不只靠颜色区分。', '口径收紧', '改动成立'],
    ['the plan line', '- 先完成界面设计，再接入各格式的比较引擎', '结构调整', '负责人本人'],
    // Both the second and the fifth needle occur: the earlier row answers.
    ['two needles', '不同的 AI 给出的答案；让 AI 解释改动的原因', '范围变化', '拆成两句'],
  ])('answers %s from its row', (_, text, tag, checkPart) => {
    const answer = sampleExplanation('sample-v1', 'sample-v2', text);
    expect(answer?.tag).toBe(tag);
    expect(answer?.check).toContain(checkPart);
  });

  it('gives the full texts of a row, and nothing outside the sample pair or without a needle', () => {
    expect(sampleExplanation('sample-v1', 'sample-v2', 'x 让 AI 解释改动的原因 y')).toEqual({
      tag: '结构调整',
      reason: '补充“看见改动 → 理解改动 → 判断是否接受”的核心审阅闭环。',
      check: '标记功能是否纳入第一版开发里程碑需与排期对齐。',
    });
    expect(sampleExplanation('sample-v1', 'sample-v2', '## 设计原则')).toBeNull();
    expect(sampleExplanation('sample-v2', 'sample-v1', '给开发者用的')).toBeNull();
    expect(sampleExplanation('sample-v1', 'sample-v3', '给开发者用的')).toBeNull();
  });
});
