// Joining class names, where of two utility classes that set the same style property only the
// later one stays (so a caller's class overrides a control's own).

export type ClassValue =
  | string
  | number
  | null
  | undefined
  | false
  | readonly ClassValue[]
  | Readonly<Record<string, unknown>>;

function collect(value: ClassValue, into: string[]): void {
  if (value === null || value === undefined || value === false || value === '') return;
  if (typeof value === 'string' || typeof value === 'number') {
    for (const name of String(value).split(/\s+/)) if (name !== '') into.push(name);
  } else if (Array.isArray(value)) {
    for (const item of value as readonly ClassValue[]) collect(item, into);
  } else {
    for (const [name, condition] of Object.entries(value)) if (condition) collect(name, into);
  }
}

const TEXT_SIZES = new Set(['xxs', 'xs', 'sm', 'base', 'lg', 'xl', '2xl', '3xl', '4xl', '5xl']);
const TEXT_ALIGN = new Set(['left', 'center', 'right', 'justify', 'start', 'end']);
const FONT_WEIGHTS = new Set([
  'thin',
  'extralight',
  'light',
  'normal',
  'medium',
  'semibold',
  'bold',
  'extrabold',
  'black',
]);
const DISPLAY = new Set([
  'block',
  'inline-block',
  'inline',
  'flex',
  'inline-flex',
  'grid',
  'hidden',
  'contents',
]);
const POSITION = new Set(['static', 'fixed', 'absolute', 'relative', 'sticky']);

/** Exact class names that set one property, by property. */
const EXACT: ReadonlyMap<string, string> = new Map([
  ...[...DISPLAY].map((name): [string, string] => [name, 'display']),
  ...[...POSITION].map((name): [string, string] => [name, 'position']),
  ['uppercase', 'text-transform'],
  ['lowercase', 'text-transform'],
  ['capitalize', 'text-transform'],
  ['normal-case', 'text-transform'],
  ['shadow', 'shadow'],
  ['transition', 'transition'],
  ['grow', 'grow'],
  ['border', 'border-width'],
  ['rounded', 'rounded'],
]);

/**
 * Prefixes whose classes each set one property, longest first so that "px-" is not taken for
 * "p-" and "overflow-x-" not for "overflow-".
 */
const PREFIX_GROUPS: readonly string[] = [
  'pointer-events',
  'backdrop-blur',
  'overflow-x',
  'overflow-y',
  'grid-cols',
  'whitespace',
  'transition',
  'duration',
  'overflow',
  'tracking',
  'leading',
  'opacity',
  'justify',
  'min-w',
  'max-w',
  'min-h',
  'max-h',
  'object',
  'aspect',
  'cursor',
  'select',
  'shadow',
  'inset',
  'items',
  'self',
  'size',
  'gap',
  'top',
  'right',
  'bottom',
  'left',
  'px',
  'py',
  'pt',
  'pr',
  'pb',
  'pl',
  'mx',
  'my',
  'mt',
  'mr',
  'mb',
  'ml',
  'bg',
  'p',
  'm',
  'w',
  'h',
  'z',
];

/**
 * The property a utility class sets, or undefined for a class that conflicts with nothing.
 * Variants ("hover:", "dark:") keep conflicts within the same variant.
 */
export function conflictGroup(name: string): string | undefined {
  const colon = name.lastIndexOf(':');
  const variant = name.slice(0, colon + 1);
  const base = name.slice(colon + 1).replace(/^-/, '');
  const group = baseGroup(base);
  return group === undefined ? undefined : variant + group;
}

function baseGroup(base: string): string | undefined {
  const exact = EXACT.get(base);
  if (exact !== undefined) return exact;
  if (base.startsWith('text-')) {
    const rest = base.slice(5);
    if (TEXT_SIZES.has(rest) || /^\[\d/.test(rest)) return 'font-size';
    if (TEXT_ALIGN.has(rest)) return 'text-align';
    return 'text-color';
  }
  if (base.startsWith('font-')) {
    return FONT_WEIGHTS.has(base.slice(5)) ? 'font-weight' : 'font-family';
  }
  if (base.startsWith('flex-')) {
    const rest = base.slice(5);
    if (/^(row|col)(-reverse)?$/.test(rest)) return 'flex-direction';
    if (/^(wrap|nowrap|wrap-reverse)$/.test(rest)) return 'flex-wrap';
    return 'flex';
  }
  if (base.startsWith('rounded-')) {
    const side = /^rounded-(t|r|b|l|tl|tr|br|bl)(-|$)/.exec(base);
    return side === null ? 'rounded' : `rounded-${side[1]}`;
  }
  if (base.startsWith('border-')) {
    const rest = base.slice(7);
    if (/^(\d|\[)/.test(rest)) return 'border-width';
    const side = /^([xytrbl])(-|$)/.exec(rest);
    if (side !== null) return `border-width-${side[1]}`;
    if (/^(solid|dashed|dotted|double|none)$/.test(rest)) return 'border-style';
    return 'border-color';
  }
  for (const prefix of PREFIX_GROUPS) {
    if (base.startsWith(`${prefix}-`)) return prefix;
  }
  return undefined;
}

/** One class text from the inputs, in order, conflicts resolved in favour of the later class. */
export function cn(...inputs: ClassValue[]): string {
  const names: string[] = [];
  for (const input of inputs) collect(input, names);
  const lastOfGroup = new Map<string, number>();
  names.forEach((name, index) => {
    const group = conflictGroup(name);
    if (group !== undefined) lastOfGroup.set(group, index);
  });
  return names
    .filter((name, index) => {
      const group = conflictGroup(name);
      return group === undefined || lastOfGroup.get(group) === index;
    })
    .join(' ');
}
