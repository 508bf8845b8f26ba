// The address fields of the download tools: which values load and download, and what the
// video platform's preview frame shows for them.

/** `text` as a literal part of a pattern (the domain comes from the installation). */
const literal = (text: string): string => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

/** Takes nothing: an installation that names no platform offers no downloads from it. */
const NOTHING = /(?!)/;

/** Download Video: a video's page; anything may follow its id (a start time, a list). */
export const videoPagePattern = (domain: string | undefined): RegExp =>
  domain === undefined
    ? NOTHING
    : new RegExp(`^(https?://)?(www\\.)?${literal(domain)}/watch\\?v=[A-Za-z0-9_-]+.*$`, 's');

/** Download MP3: a video's or a playlist's page, with nothing after the id. */
export const audioPagePattern = (domain: string | undefined): RegExp =>
  domain === undefined
    ? NOTHING
    : new RegExp(
        `^(https?://)?(www\\.)?(music\\.)?${literal(domain)}/(watch\\?v=|playlist\\?list=)[A-Za-z0-9_-]+$`,
      );

/** The other-site tool: any web address. */
export const WEB_PAGE_PATTERN = /^https?:\/\/.*$/s;

/** A value the field takes: not empty, an absolute address, and matching the whole pattern. */
export function passes(value: string, pattern: RegExp): boolean {
  if (value === '' || !/^[A-Za-z][A-Za-z0-9+.-]*:/.test(value)) return false;
  try {
    new URL(value);
  } catch {
    return false;
  }
  return pattern.test(value);
}

/**
 * The embedded player's address for the video in `value`: the id is the run of id characters
 * after the first "v=" (none without one: a player without a video), and `si` carries the
 * installation's share identifier when it has one. Nothing else of the field reaches the frame.
 */
export function playerAddress(embed: string, value: string, shareId?: string): string {
  const at = value.indexOf('v=');
  const id = at < 0 ? '' : (/^[A-Za-z0-9_-]*/.exec(value.slice(at + 2))?.[0] ?? '');
  const address = new URL(`${embed.replace(/\/+$/, '')}/${encodeURIComponent(id)}`);
  if (shareId !== undefined) address.searchParams.set('si', shareId);
  return address.href;
}

/** The host of an address (with a leading "www." kept), or the empty text. */
export function hostOf(address: string): string {
  try {
    return new URL(address).hostname;
  } catch {
    return '';
  }
}
