// A tool's options kept in the page's local storage under its id + "-config", so an automatic
// start uses the options of the tool's last run.
import type { ToolId } from '../panel';

/** The local-storage key of the tool `toolId`'s options. */
export const configKey = (toolId: ToolId): string => `${toolId}-config`;

/** Stores `options` (what the tool lets out of them) for the tool's next automatic start. */
export function storeOptions(toolId: ToolId, options: object): void {
  try {
    localStorage.setItem(configKey(toolId), JSON.stringify(options));
  } catch {
    // A full or refused storage only loses the remembered options.
  }
}

/**
 * A stored record laid over the defaults: fields of the wrong type and unknown fields are
 * dropped, so an older or damaged record cannot break the form. Not a record: the defaults.
 */
export function withDefaults<O extends object>(defaults: O, stored: unknown): O {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return defaults;
  const merged: Record<string, unknown> = { ...(defaults as Record<string, unknown>) };
  for (const [key, fallback] of Object.entries(defaults)) {
    const value = (stored as Record<string, unknown>)[key];
    if (value === undefined || !sameShape(fallback, value)) continue;
    merged[key] =
      isRecord(fallback) && isRecord(value) ? withDefaults(fallback, value) : (value as unknown);
  }
  return merged as O;
}

const isRecord = (value: unknown): value is object =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function sameShape(fallback: unknown, value: unknown): boolean {
  if (Array.isArray(fallback)) return Array.isArray(value);
  if (isRecord(fallback)) return isRecord(value);
  return typeof fallback === typeof value;
}
