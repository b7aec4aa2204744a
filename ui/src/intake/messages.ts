// The user's messages of staging and imports, character for character.
import { keyLabel } from '../components/platform';

export const MSG = {
  tooMany: '一组最多比较 5 个版本',
  slotBeyond: '一组最多比较 5 个版本，请替换现有版本',
  mixed: '文件和文件夹无法互比，请替换为同一类型',
  thirdFolderBefore: '文件夹按两份比较，请替换现有文件夹',
  thirdFolderStage: '文件夹按两份比较，请移除多余文件夹',
  appendFilesOnly: '文件比较中只能追加文件',
  dropUnreadable: '无法读取拖入项目，请使用打开文件或打开文件夹',
  clipboardUnreadable: `无法读取剪贴板，请按 ${keyLabel('Mod+V')} 粘贴文本或文件`,
  clipboardEmpty: '剪贴板里没有可比较的文本或文件',
} as const;

// Errors reach the UI as message strings (invoke rejects with the host's text) or as Error
// objects; either way the user sees the message alone.
export function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
