import { describe, expect, it } from 'vitest';
import type { Version } from '../intake/types';
import { startComparison, type Comparison } from '../workspace/comparison';
import { statusTexts } from './statusText';

const versions = (family: string, formatLabel: string, n: number): Version[] =>
  Array.from({ length: n }, (_, i) => ({
    id: `v${i}`,
    name: `f${i}`,
    family,
    formatLabel,
    source: '本地文件',
    sizeBytes: 1,
    sizeLabel: '1 B',
    ext: '',
  }));
const compare = (list: Version[]) => startComparison(null, list, null)!.comparison as Comparison;
const idle = { busy: false, ocrProgress: null };

describe('statusTexts', () => {
  it.each([
    ['home, idle', 'home', idle, null, ['就绪 · 单窗口专注一组比较', '本机读取与比较', null]],
    [
      'home, reading',
      'home',
      { busy: true, ocrProgress: null },
      null,
      ['正在读取版本…', '本机读取与比较', null],
    ],
    [
      'recognition progress wins',
      'home',
      { busy: true, ocrProgress: '正在识别第 2 页…' },
      null,
      ['正在识别第 2 页…', '本机读取与比较', null],
    ],
    ['folder', 'folder', idle, null, ['目录对比', '递归比较目录与文件内容', null]],
    [
      'a plain pair',
      'compare',
      idle,
      compare(versions('text', '纯文本', 2)),
      ['自动识别：纯文本', '同组 2 个版本（A → B）', 'Alt+↑ / Alt+↓ 跳转改动'],
    ],
    [
      'three texts open the overview',
      'compare',
      idle,
      compare(versions('text', 'Markdown', 3)),
      ['自动识别：Markdown', '多版本总览 · 基准 A', '点版本名查看两份稿件'],
    ],
    [
      'three Word versions',
      'compare',
      idle,
      compare(versions('word', 'Word 正文', 3)),
      ['自动识别：Word 正文', '同组 3 个版本（A → B）', '点版本字母切换右侧文件'],
    ],
    [
      'two images',
      'compare',
      idle,
      compare(versions('image', 'PNG 图片', 2)),
      ['自动识别：PNG 图片', '2 张图片对照', null],
    ],
  ] as const)('%s', (_reason, screen, imports, comparison, [primary, secondary, hint]) => {
    expect(statusTexts(screen, imports, comparison)).toEqual({ primary, secondary, hint });
  });
});
