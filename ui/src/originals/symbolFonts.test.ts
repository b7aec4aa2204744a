import { describe, expect, it } from 'vitest';
import { mapSymbolText, replaceSymbolCharacters, symbolFontOf, type SymbolModel } from './symbolFonts';

describe('symbol fonts', () => {
  it.each([
    // [reason, font-family, text, expected]
    ["Word's first-level bullet, in the private-use area", 'Symbol', '\uf0b7', '\u2022'],
    ["Word's third-level bullet", 'Wingdings', '\uf0a7', '\u25aa'],
    ['arrowhead bullet', 'Wingdings', '\uf0d8', '\u27a2'],
    ['diamond bullet', 'Wingdings', '\uf076', '\u2756'],
    ['check mark', 'Wingdings', '\uf0fc', '\u2713'],
    ['the same code in the other font is another character', 'Symbol', '\uf0a7', '\u2663'],
    ['the font code itself, not moved into the private-use area', 'Wingdings', '\u00a7', '\u25aa'],
    ['a quoted family list', "'Symbol', serif", '\uf0b7', '\u2022'],
    ['other text around the bullet stays', 'Symbol', 'x\uf0b7\t', 'x\u2022\t'],
  ])('%s', (_, family, text, expected) => {
    const font = symbolFontOf(family);
    expect(font).not.toBeNull();
    expect(mapSymbolText(font!, text)).toBe(expected);
  });

  it.each([
    ['not a symbol font', 'Calibri'],
    ['no font', undefined],
    ['a symbol font named second only', 'Calibri, Symbol'],
  ])('leaves %s alone', (_, family) => {
    expect(symbolFontOf(family)).toBeNull();
  });

  it('leaves characters without an equivalent unchanged', () => {
    expect(mapSymbolText('wingdings', '\uf021')).toBeNull();
  });

  it('rewrites bullets, w:sym characters and symbol-font runs in the model', () => {
    const model: SymbolModel = {
      numberingPart: {
        domNumberings: [
          { levelText: '\uf0b7', rStyle: { 'font-family': 'Symbol', color: 'red' } },
          { levelText: 'o', rStyle: { 'font-family': "'Courier New'" } },
          { levelText: '%1.', rStyle: {} },
        ],
      },
      documentPart: {
        body: {
          type: 'document',
          children: [
            {
              type: 'paragraph',
              children: [
                { type: 'symbol', font: 'Wingdings', char: 0xf0fc },
                { type: 'symbol', font: 'Calibri', char: 0x41 },
                {
                  type: 'run',
                  cssStyle: { 'font-family': 'Wingdings' },
                  children: [{ type: 'text', text: '\uf0d8' }],
                },
                { type: 'run', cssStyle: {}, children: [{ type: 'text', text: '\uf0b7 plain' }] },
              ],
            },
          ],
        },
      },
    };
    replaceSymbolCharacters(model);
    expect(model.numberingPart!.domNumberings).toEqual([
      { levelText: '\u2022', rStyle: { color: 'red' } },
      { levelText: 'o', rStyle: { 'font-family': "'Courier New'" } },
      { levelText: '%1.', rStyle: {} },
    ]);
    expect(model.documentPart!.body!.children![0].children).toEqual([
      { type: 'symbol', font: 'inherit', char: 0x2713 },
      { type: 'symbol', font: 'Calibri', char: 0x41 },
      { type: 'run', cssStyle: {}, children: [{ type: 'text', text: '\u27a2' }] },
      // Outside a symbol font the private-use character is the document's own business.
      { type: 'run', cssStyle: {}, children: [{ type: 'text', text: '\uf0b7 plain' }] },
    ]);
  });
});
