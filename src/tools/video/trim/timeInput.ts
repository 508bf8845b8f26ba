// The rules of the time entry: three two-digit fields (hours, minutes, seconds) held below a
// maximum time, stepped with the arrow keys (wrapping around) or typed.

export type Fields = [string, string, string];

const pad = (value: number): string => String(value).padStart(2, '0');

/** The three parts of a time text ("00:02:05"); missing parts are empty. */
export function splitTime(value: string): Fields {
  const [hours = '', minutes = '', seconds = ''] = value.split(':');
  return [hours, minutes, seconds];
}

/** The time text of the fields, or none while a field is empty. */
export function joinTime(fields: Fields): string | undefined {
  return fields.some((field) => field === '') ? undefined : fields.join(':');
}

/**
 * The highest value of each field: the hours of `max`; its minutes while the hours equal
 * those of `max`, else 59; its seconds while hours and minutes both do, else 59. Without
 * `max`, 59 each.
 */
export function fieldMaxima(fields: Fields, max?: string): [number, number, number] {
  if (max === undefined) return [59, 59, 59];
  const [hours, minutes, seconds] = splitTime(max);
  const atHours = fields[0] === hours;
  return [
    Number(hours),
    atHours ? Number(minutes) : 59,
    atHours && fields[1] === minutes ? Number(seconds) : 59,
  ];
}

const KEYS = new Set(['Backspace', 'Tab', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);

/** Only digits and the keys that move or delete reach a field. */
export const keyAllowed = (key: string): boolean => /^[0-9]$/.test(key) || KEYS.has(key);

/** The fields after field `index` changed: the ones after it held below `max` where needed. */
function adjustNeighbours(fields: Fields, index: number, max?: string): Fields {
  if (max === undefined) return fields;
  const [hours, minutes, seconds] = splitTime(max);
  const next: Fields = [...fields];
  const above = (field: string, limit: string) => Number(field) > Number(limit);
  if (index === 0 && next[0] === hours) {
    if (above(next[1], minutes)) next[1] = minutes;
    if (above(next[2], seconds)) next[2] = seconds;
  }
  if (index === 1 && next[0] === hours && next[1] === minutes) {
    if (above(next[2], seconds)) next[2] = seconds;
  }
  return next;
}

/** Up (+1) or Down (-1) on field `index`: wraps around within 0 to its maximum. */
export function stepField(fields: Fields, index: number, delta: 1 | -1, max?: string): Fields {
  const limit = fieldMaxima(fields, max)[index] as number;
  const current = Number.parseInt(fields[index] as string, 10);
  const value = Number.isNaN(current) ? 0 : current;
  const next: Fields = [...fields];
  next[index] = pad((value + delta + limit + 1) % (limit + 1));
  return adjustNeighbours(next, index, max);
}

/**
 * What typing leaves in field `index`: of a longer text two digits are kept (a "00" or a
 * leading "0" gives way to the digit typed after it; a number above the maximum becomes the
 * maximum), and a number above the maximum becomes the maximum.
 */
export function typeField(fields: Fields, index: number, text: string, max?: string): Fields {
  const limit = fieldMaxima(fields, max)[index] as number;
  let value = text;
  if (text.length > 2) {
    if (text.includes('00')) value = text.slice(1);
    else if (text.startsWith('0')) {
      const rest = text.slice(1);
      value = Number(rest) <= limit ? rest : pad(limit);
    } else value = text.slice(0, 2);
  } else if (text !== '' && Number(text) > limit) {
    value = pad(limit);
  }
  const next: Fields = [...fields];
  next[index] = value;
  return adjustNeighbours(next, index, max);
}
