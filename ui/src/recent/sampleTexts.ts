// The four texts of the built-in samples: a short Markdown product description and three
// rewrites of it. The rewrites are written as edits of the first text so each one's changes
// can be read at a glance.

export const FIRST_TEXT: readonly string[] = [
  '# Quillo 产品说明',
  '',
  'Quillo 是一个给开发者用的文件比较工具。',
  '',
  '## 要解决的问题',
  '',
  'AI 每次都会给出好几个版本，用户很难看出它到底改了哪里。',
  '把这些版本放在一起，逐处看清变化，是 Quillo 想做好的唯一一件事。',
  '',
  '现有的 diff 工具大多只照顾代码，界面也偏复杂。',
  '',
  '## 核心功能',
  '',
  '- 放入两个文件，左右对照显示差异',
  '- 支持滚动同步',
  '- 保留最近的比较记录，一键重新打开',
  '',
  '## 支持的格式',
  '',
  '第一版支持 txt、md 和常见代码文件。',
  '比较引擎尽量复用成熟的开源实现，Quillo 专注于呈现与判断。',
  '',
  '## 设计原则',
  '',
  '1. 内容区保持清楚，工具栏与侧栏保持克制。',
  '2. 新增用绿色，删除用红色。',
  '3. 跳转到差异时直接定位，不做多余的动画。',
  '',
  '## 下一步',
  '',
  '- 先做命令行版本，再考虑图形界面',
  '- 邀请 5 位常用 AI 写作的用户试用两周',
];

// Line number (1-based, of the first text) → the lines that take its place; [] removes it.
type Edits = Record<number, readonly string[]>;

function rewrite(edits: Edits): readonly string[] {
  return FIRST_TEXT.flatMap((line, i) => edits[i + 1] ?? [line]);
}

const line = (n: number) => FIRST_TEXT[n - 1];

export const SECOND_TEXT = rewrite({
  3: ['Quillo 是一个 Mac 上的文件与版本比较工具。'],
  7: ['AI 一次会给出好几个版本，不同的 AI 给出的答案也不一样，用户很难看出它们到底改了哪里。'],
  10: [],
  11: [],
  15: [
    '- 左右滚动同步，差异之间可以快速跳转',
    '- 选中一处变化，让 AI 解释改动的原因',
    '- 为每处修改标记「认可」或「存疑」',
  ],
  20: ['第一版支持纯文本、Markdown 和常见代码文件，Word 与 PDF 在后续版本加入。'],
  26: ['2. 新增用绿色，删除用红色，同时配合符号，不只靠颜色区分。'],
  31: ['- 先完成界面设计，再接入各格式的比较引擎'],
});

export const THIRD_TEXT = rewrite({
  3: ['Quillo 是一个帮你看清版本差异的文件比较工具。'],
  10: ['现有的 diff 工具大多面向程序员，对文档不够友好。'],
  15: ['- 滚动同步，并能逐处跳转', '- 一次比较多个版本，找出它们的共同点与分歧'],
  31: ['- 先做 Mac 版，再考虑 Windows'],
});

export const FOURTH_TEXT = rewrite({
  3: ['Quillo 是一个 Mac 上的文件与版本比较工具。'],
  5: ['## 用户的痛点'],
  7: ['AI 常常一次给出好几个版本，用户很难看出它到底改了哪里。'],
  10: [],
  11: [],
  15: [line(15), '- 选中一处变化，让 AI 解释改动的原因'],
  20: ['第一版支持纯文本、Markdown 和常见代码文件。'],
  // The sign after 与 is U+2212 MINUS SIGN, not a hyphen.
  26: ['2. 新增用绿色，删除用红色，并配合 + 与 \u2212 符号。'],
  31: ['- 先完成界面设计，再接入比较引擎'],
});
