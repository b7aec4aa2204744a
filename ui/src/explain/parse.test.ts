import { describe, expect, it } from 'vitest';
import { explanationText, parseExplanation } from './parse';

describe('parseExplanation', () => {
  it.each([
    [
      'a json fence with trailing commas',
      '```JSON\n{"tag":"数据变更","impact":"金额变了","check":"核对合同",}\n```',
      { tag: '数据变更', impact: '金额变了', check: '核对合同' },
    ],
    [
      'prose around the object, commas before ] and } with spaces between',
      '结果如下：{"tag":"范围变化","impact":"含\\"}\\",字样","list":[1, ] , }\n以上。',
      { tag: '范围变化', impact: '含"}",字样' },
    ],
    ['plain prose is the impact, whole', '  这处只是润色。 ', { impact: '这处只是润色。' }],
    [
      'an unknown tag is dropped',
      '{"tag":"其他","impact":"影响","check":" 查 "}',
      { impact: '影响', check: '查' },
    ],
    ['blank fields count as missing', '{"tag":"措辞润色","impact":"  "}', { tag: '措辞润色' }],
    ['an object inside a list is found by its braces', '[{"tag":"数据变更"}]', { tag: '数据变更' }],
    ['an object with nothing usable shows the text', '{"tag":1}', { impact: '{"tag":1}' }],
  ])('%s', (_, answer, explanation) => {
    expect(parseExplanation(answer)).toEqual(explanation);
  });
});

describe('explanationText', () => {
  it('writes the present parts as lines, or a prose answer as it is', () => {
    expect(explanationText('{"tag":"口径收紧","impact":"范围变窄","check":"确认口径"}')).toBe(
      '口径收紧\n实质影响 · 范围变窄\n值得确认 · 确认口径',
    );
    expect(explanationText('{"impact":"只有影响"}')).toBe('实质影响 · 只有影响');
    expect(explanationText(' 纯文字回答 ')).toBe('纯文字回答');
  });
});
