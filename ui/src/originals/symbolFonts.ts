// Characters of the Symbol and Wingdings fonts. Word writes list bullets and w:sym characters
// as code points of these fonts (often moved into the private-use area, U+F000 + the font's
// code), which only those fonts draw; elsewhere they come out as "□". Here such a character is
// replaced by the Unicode character it stands for, so any font draws it. Characters outside the
// table are left alone.

// The font's own code (0x00–0xFF) → the character; a reason per row.
const GLYPHS: Record<'symbol' | 'wingdings', Record<number, string>> = {
  symbol: {
    0x2d: '\u2212', // minus sign
    0xa7: '\u2663', // club suit
    0xa8: '\u2666', // diamond suit
    0xa9: '\u2665', // heart suit
    0xaa: '\u2660', // spade suit
    0xae: '\u2192', // arrow to the right
    0xb0: '\u00b0', // degree sign
    0xb7: '\u2022', // bullet: Word's first-level list bullet
    0xd7: '\u22c5', // dot operator
    0xde: '\u21d2', // double arrow to the right
  },
  wingdings: {
    0x6e: '\u25a0', // black square
    0x71: '\u2751', // shadowed white square
    0x76: '\u2756', // black diamond minus white X: a common "fancy" bullet
    0xa1: '\u25cb', // white circle
    0xa7: '\u25aa', // small black square: Word's third-level list bullet
    0xa8: '\u25fb', // white medium square
    0xd8: '\u27a2', // arrowhead bullet
    0xfb: '\u2717', // ballot X
    0xfc: '\u2713', // check mark
  },
};

const PRIVATE_USE_BASE = 0xf000;

// Which symbol font a CSS font-family list starts with, if any.
export function symbolFontOf(fontFamily: string | undefined): keyof typeof GLYPHS | null {
  const first = fontFamily
    ?.split(',')[0]
    ?.trim()
    .replace(/^["']|["']$/g, '')
    .toLowerCase();
  return first === 'symbol' || first === 'wingdings' ? first : null;
}

// The character that `code` (as written in the document) stands for in `font`, or null.
export function symbolCharacter(font: keyof typeof GLYPHS, code: number): string | null {
  const own = code >= PRIVATE_USE_BASE && code <= PRIVATE_USE_BASE + 0xff ? code - PRIVATE_USE_BASE : code;
  return GLYPHS[font][own] ?? null;
}

// `text` with every character of `font` that has an equivalent replaced; null when nothing was.
export function mapSymbolText(font: keyof typeof GLYPHS, text: string): string | null {
  let changed = false;
  let out = '';
  for (const ch of text) {
    const mapped = symbolCharacter(font, ch.codePointAt(0)!);
    if (mapped !== null) changed = true;
    out += mapped ?? ch;
  }
  return changed ? out : null;
}

// The parts of the renderer's document model that carry symbol-font characters.
interface ModelNode {
  type?: string;
  text?: string;
  font?: string;
  char?: number;
  cssStyle?: Record<string, string>;
  children?: ModelNode[];
}
interface NumberingLevel {
  levelText?: string;
  rStyle?: Record<string, string>;
}
export interface SymbolModel {
  documentPart?: { body?: ModelNode };
  numberingPart?: { domNumberings?: NumberingLevel[] };
}

// Rewrites list bullets, w:sym characters and text runs set in a symbol font, in place: the
// mapped characters then use the surrounding font.
export function replaceSymbolCharacters(model: SymbolModel): void {
  for (const level of model.numberingPart?.domNumberings ?? []) {
    const font = symbolFontOf(level.rStyle?.['font-family']);
    const mapped = font && level.levelText ? mapSymbolText(font, level.levelText) : null;
    if (mapped === null) continue;
    level.levelText = mapped;
    delete level.rStyle!['font-family'];
  }
  const walk = (node: ModelNode, runFont: keyof typeof GLYPHS | null) => {
    if (node.type === 'symbol' && node.char !== undefined) {
      const font = symbolFontOf(node.font);
      const mapped = font && symbolCharacter(font, node.char);
      if (mapped) {
        node.char = mapped.codePointAt(0)!;
        node.font = 'inherit';
      }
    }
    if (node.type === 'text' && runFont && node.text) {
      const mapped = mapSymbolText(runFont, node.text);
      if (mapped !== null) node.text = mapped;
    }
    let font = runFont;
    if (node.type === 'run') {
      font = symbolFontOf(node.cssStyle?.['font-family']);
      const mapsSomething =
        font && node.children?.some((c) => c.text && mapSymbolText(font!, c.text) !== null);
      if (mapsSomething) delete node.cssStyle!['font-family'];
    }
    node.children?.forEach((child) => walk(child, font));
  };
  if (model.documentPart?.body) walk(model.documentPart.body, null);
}
