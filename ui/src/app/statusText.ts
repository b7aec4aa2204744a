// The status bar's texts for each screen.
import type { Screen } from '../intake/types';
import { versionLetter } from '../intake/letters';
import { keyLabel } from '../components/platform';
import type { Comparison } from '../workspace/comparison';

export interface StatusTexts {
  primary: string;
  secondary: string;
  hint: string | null;
}

export function statusTexts(
  screen: Screen,
  imports: { busy: boolean; ocrProgress: string | null },
  comparison: Comparison | null,
): StatusTexts {
  const texts = baseTexts(screen, imports.busy, comparison);
  // A reader's progress (page recognition) replaces the primary text on every screen.
  return imports.ocrProgress ? { ...texts, primary: imports.ocrProgress } : texts;
}

function baseTexts(screen: Screen, busy: boolean, comparison: Comparison | null): StatusTexts {
  if (screen === 'folder') return { primary: '目录对比', secondary: '递归比较目录与文件内容', hint: null };
  if (screen === 'home' || !comparison)
    return {
      primary: busy ? '正在读取版本…' : '就绪 · 单窗口专注一组比较',
      secondary: '本机读取与比较',
      hint: null,
    };
  const { versions } = comparison;
  const ids = versions.map((version) => version.id);
  const count = versions.length;
  const images = versions[0].family === 'image';
  const overview = comparison.textMode === 'ov' && !images;
  const secondary = images
    ? `${count} 张图片对照`
    : overview
      ? `多版本总览 · 基准 ${versionLetter(ids, comparison.baseId)}`
      : `同组 ${count} 个版本（${versionLetter(ids, comparison.leftId)} → ${versionLetter(ids, comparison.rightId)}）`;
  const hint =
    count > 2
      ? overview
        ? '点版本名查看两份稿件'
        : '点版本字母切换右侧文件'
      : images
        ? null
        : `${keyLabel('Alt+↑')} / ${keyLabel('Alt+↓')} 跳转改动`;
  return { primary: `自动识别：${versions[0].formatLabel || '纯文本'}`, secondary, hint };
}
