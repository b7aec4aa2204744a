import { describe, expect, it } from 'vitest';
import { parseDefaultViews, parseTheme } from './storedSettings';

describe('stored settings read by every window', () => {
  it.each([
    ['nothing stored', null, { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    ['not JSON', '{oops', { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    ['an array', '[1]', { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    [
      'every group chosen',
      '{"defaultViews":{"text":"uni","document":"redline","table":"address","image":"pixel"}}',
      { text: 'uni', document: 'redline', table: 'address', image: 'pixel' },
    ],
    [
      'modes of another group, or unknown, fall back per group',
      '{"defaultViews":{"text":"ov","document":"pixels","table":"plain","image":7}}',
      { text: 'split', document: 'pixels', table: 'aligned', image: 'curtain' },
    ],
    [
      'defaultViews not an object',
      '{"defaultViews":"uni"}',
      { text: 'split', document: 'original', table: 'aligned', image: 'curtain' },
    ],
  ])('%s', (_why, text, expected) => {
    expect(parseDefaultViews(text)).toEqual(expected);
  });

  it.each([
    [null, 'system'],
    ['{"theme":"dark"}', 'dark'],
    ['{"theme":"light"}', 'light'],
    ['{"theme":"Dark"}', 'system'],
    ['"dark"', 'system'],
  ])('theme of %s is %s', (text, expected) => {
    expect(parseTheme(text)).toBe(expected);
  });
});
