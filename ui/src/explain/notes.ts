// Cached model answers attached to an exported report: each item's explanations found by its
// excerpt id (or, for entries stored without one, by the older keys of every preset), and the
// overview's cached disagreement summary.
import type { CacheState } from './cache';
import { excerptId, sha256Hex } from './keys';
import { explanationText } from './parse';
import type { Provider } from './request';

export interface NoteItem {
  before: string;
  after: string;
  structural: boolean;
  note?: string;
}

const OLDER_PROMPT_IDS = ['review-3', 'review-2'];

// Sets `note` on the items that have cached explanations.
export async function addCachedNotes(
  items: NoteItem[],
  cache: CacheState,
  presets: readonly { provider: Provider; model: string }[],
): Promise<void> {
  const byExcerpt = new Map<string, string[]>();
  const byKey = new Map<string, string>();
  for (const [key, answer] of cache.entries) {
    const excerpt = cache.excerpts[key];
    if (excerpt === undefined) byKey.set(key, answer);
    else byExcerpt.set(excerpt, [...(byExcerpt.get(excerpt) ?? []), answer]);
  }
  if (byExcerpt.size === 0 && byKey.size === 0) return;
  for (const item of items) {
    if (item.structural) continue;
    const answers: string[] = [];
    const add = (answer: string | undefined) => {
      if (answer !== undefined && !answers.includes(answer)) answers.push(answer);
    };
    for (const answer of byExcerpt.get(await excerptId(item.before, item.after)) ?? []) add(answer);
    if (byKey.size > 0) {
      for (const preset of presets) {
        for (const promptId of OLDER_PROMPT_IDS) {
          const key = await sha256Hex(
            JSON.stringify([preset.provider, preset.model.trim(), promptId, item.before, item.after]),
          );
          add(byKey.get(key));
        }
      }
    }
    if (answers.length > 0) item.note = answers.map(explanationText).join('\n\n');
  }
}
