// Canned explanations for the sample pair (first → second sample text), so the review
// assistant can show what an explanation looks like before any model is set up. The first
// row whose needle occurs in the change's text answers.

export interface CannedExplanation {
  tag: string;
  reason: string;
  check: string;
}

const ROWS: readonly (CannedExplanation & { needle: string })[] = [
  {
    needle: '给开发者用的',
    tag: '范围变化',
    reason:
      '原文把目标用户限定为开发者，与后文「AI 给出多个版本」的通用写作场景不完全一致；改写后覆盖非代码用户。',
    check: '“Mac 上的”是否需要放进第一句；若以后考虑跨平台，可只保留“文件与版本比较工具”。',
  },
  {
    needle: '不同的 AI 给出的答案',
    tag: '范围变化',
    reason: '原文仅覆盖单个 AI 的多次输出，改写把多个模型并排对比纳入了要解决的问题。',
    check: '句子变长，可评估是否拆成两句。',
  },
  {
    needle: '现有的 diff 工具大多只照顾代码',
    tag: '约束删减',
    reason: '原句属于对同类产品的判断且缺少依据，删去后问题陈述更聚焦。',
    check: '同组 C 版本保留并改写了此句；若文稿面向合作方，建议评估是否单独保留同类说明。',
  },
  {
    needle: '差异之间可以快速跳转',
    tag: '范围变化',
    reason: '长文档只靠滚动容易遗漏改动，跳转能力直接决定逐处审阅效率。',
    check: '跳转快捷键建议在状态栏或帮助菜单里可见。',
  },
  {
    needle: '让 AI 解释改动的原因',
    tag: '结构调整',
    reason: '补充“看见改动 → 理解改动 → 判断是否接受”的核心审阅闭环。',
    check: '标记功能是否纳入第一版开发里程碑需与排期对齐。',
  },
  {
    needle: 'Word 与 PDF 在后续版本加入',
    tag: '措辞润色',
    reason: '中文格式称呼对非技术用户更直观，提前标注后续格式能稳定预期。',
    check: '对外说明前先确认各格式开源引擎的选型与排期。',
  },
  {
    needle: '不只靠颜色区分',
    tag: '口径收紧',
    reason: '色弱用户不能只靠红绿分辨增删，配合符号与实色删除线满足基础可访问性。',
    check: '改动成立，建议保留。',
  },
  {
    needle: '再接入各格式的比较引擎',
    tag: '结构调整',
    reason: '与当前先定设计规范和前端骨架、再逐步接入各格式引擎的实施顺序一致。',
    check: '属于路线调整而非措辞润色，需由负责人本人确认。',
  },
];

// Shown before a canned reason, so it is never mistaken for a model's answer.
export const SAMPLE_REASON_PREFIX = '内置示例 · ';

export function sampleExplanation(leftId: string, rightId: string, text: string): CannedExplanation | null {
  if (leftId !== 'sample-v1' || rightId !== 'sample-v2') return null;
  const row = ROWS.find(({ needle }) => text.includes(needle));
  return row ? { tag: row.tag, reason: row.reason, check: row.check } : null;
}
