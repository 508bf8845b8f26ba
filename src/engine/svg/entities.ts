// How far a drawing's entities expand, worked out from their declarations without expanding
// anything. A drawing whose entities nest into each other ("billion laughs": 883 bytes that
// expand to gigabytes) would fill the memory of whatever parses it, the web view included; it
// is caught here, before any parser sees it. Ordinary drawings declare a few short entities
// (namespaces of a drawing program) or none.

/** The most text the entities of one drawing may expand to, in all. */
export const MAX_EXPANSION = 1 << 20;
/** The deepest nesting of entities inside entities. */
export const MAX_DEPTH = 8;

export type EntityCheck =
  | { readonly ok: true }
  | { readonly ok: false; readonly reason: 'expansion' | 'loop' | 'depth' };

const DECLARATION =
  /<!ENTITY\s+(%\s+)?([^\s"'>]+)\s+(?:"([^"]*)"|'([^']*)'|(SYSTEM|PUBLIC)\b[^>]*)\s*>/g;
const REFERENCE = /[&%]([A-Za-z_:][\w.:-]*);/g;
const PREDEFINED = new Set(['lt', 'gt', 'amp', 'apos', 'quot']);

/** The internal subset of the document type declaration, or none. */
function internalSubset(text: string): string | undefined {
  const start = text.indexOf('<!DOCTYPE');
  if (start < 0) return undefined;
  const open = text.indexOf('[', start);
  const tagEnd = text.indexOf('>', start);
  if (open < 0 || (tagEnd >= 0 && tagEnd < open)) return undefined;
  const close = text.indexOf(']', open);
  return close < 0 ? text.slice(open + 1) : text.slice(open + 1, close);
}

/**
 * Whether the entities of `text` stay within bounds: every reference in the document (and in
 * the declarations) counted by the length it expands to, loops and deep nesting refused.
 */
export function checkEntities(text: string): EntityCheck {
  const subset = internalSubset(text);
  if (subset === undefined) return { ok: true };
  const values = new Map<string, string>();
  for (const match of subset.matchAll(DECLARATION)) {
    const [, parameter, name = '', double, single] = match;
    const key = `${parameter === undefined ? '&' : '%'}${name}`;
    // The first declaration of a name holds; an external one expands to nothing here.
    if (!values.has(key)) values.set(key, double ?? single ?? '');
  }
  if (values.size === 0) return { ok: true };

  // Each entity's expanded length and how deep its nesting goes, worked out once.
  const known = new Map<string, { size: number; depth: number }>();
  const measure = (
    key: string,
    stack: readonly string[],
  ): { size: number; depth: number } | EntityCheck => {
    const done = known.get(key);
    if (done !== undefined) return done;
    if (stack.includes(key)) return { ok: false, reason: 'loop' };
    const value = values.get(key) ?? '';
    let size = value.length;
    let depth = 1;
    for (const reference of value.matchAll(REFERENCE)) {
      const inner = `${reference[0].startsWith('%') ? '%' : '&'}${reference[1] ?? ''}`;
      if (!values.has(inner)) continue;
      const measured = measure(inner, [...stack, key]);
      if (!('size' in measured)) return measured;
      size += measured.size - reference[0].length;
      depth = Math.max(depth, measured.depth + 1);
      if (size > MAX_EXPANSION) return { ok: false, reason: 'expansion' };
      if (depth > MAX_DEPTH) return { ok: false, reason: 'depth' };
    }
    const measured = { size, depth };
    known.set(key, measured);
    return measured;
  };
  const sizeOf = (key: string): number | EntityCheck => {
    const measured = measure(key, []);
    return 'size' in measured ? measured.size : measured;
  };

  let total = 0;
  for (const reference of text.matchAll(REFERENCE)) {
    const name = reference[1] ?? '';
    if (PREDEFINED.has(name)) continue;
    const key = `${reference[0].startsWith('%') ? '%' : '&'}${name}`;
    if (!values.has(key)) continue;
    const size = sizeOf(key);
    if (typeof size !== 'number') return size;
    total += size;
    if (total > MAX_EXPANSION) return { ok: false, reason: 'expansion' };
  }
  return { ok: true };
}
