// Reading a model's answer: the JSON object it was asked for, found even when it is fenced,
// surrounded by prose or carries trailing commas, and the explanation made of it.
import { isCategory, type Category } from './prompts';

export interface Explanation {
  tag?: Category;
  impact?: string;
  check?: string;
}

const FENCE = /^```(?:json)?\r?\n?([\s\S]*?)\r?\n?```$/i;

// Drops every comma that directly precedes "}" or "]" (white space allowed between), outside
// string literals.
function dropTrailingCommas(text: string): string {
  let out = '';
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i] ?? '';
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') inString = true;
    if (c === ',') {
      let j = i + 1;
      while (j < text.length && /\s/.test(text[j])) j++;
      if (text[j] === '}' || text[j] === ']') continue;
    }
    out += c;
  }
  return out;
}

function asObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

// The trimmed answer without a fence around the whole of it.
export function unfence(answer: string): string {
  const text = answer.trim();
  const fenced = FENCE.exec(text);
  return fenced ? fenced[1].trim() : text;
}

export function extractObject(answer: string): Record<string, unknown> | null {
  const text = unfence(answer);
  const whole = asObject(text);
  if (whole) return whole;
  const start = text.indexOf('{');
  const end = text.lastIndexOf('}');
  if (start < 0 || end <= start) return null;
  const braces = text.slice(start, end + 1);
  return asObject(braces) ?? asObject(dropTrailingCommas(braces));
}

const nonBlank = (value: unknown): string | undefined =>
  typeof value === 'string' && value.trim() ? value.trim() : undefined;

export function parseExplanation(answer: string): Explanation {
  const object = extractObject(answer) ?? {};
  const explanation: Explanation = {};
  if (isCategory(object.tag)) explanation.tag = object.tag;
  const impact = nonBlank(object.impact);
  if (impact) explanation.impact = impact;
  const check = nonBlank(object.check);
  if (check) explanation.check = check;
  if (!explanation.tag && !explanation.impact && !explanation.check) return { impact: answer.trim() };
  return explanation;
}

// The explanation as plain lines, for reports.
export function explanationText(answer: string): string {
  const { tag, impact, check } = parseExplanation(answer);
  if (!tag && !check && impact === answer.trim()) return impact;
  return [tag, impact && `实质影响 · ${impact}`, check && `值得确认 · ${check}`]
    .filter((line): line is string => Boolean(line))
    .join('\n');
}
