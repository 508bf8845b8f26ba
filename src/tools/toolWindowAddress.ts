// The tool window's page address, shared by the page that writes it and the tray that reads
// it: which tab and tool a new window opens on, and the tab an open window shows (the tool
// window keeps `media` in step with it).
import type { IntakeId } from './panel';
import { DEFAULT_TAB, type RoutedTab } from './requests';

/** The address of a new tool window that starts on `type` (and on the tool `action`). */
export function toolWindowAddress(type: RoutedTab, action?: IntakeId): string {
  const media = `/app.html?media=${encodeURIComponent(type)}`;
  return action === undefined ? media : `${media}&action=${encodeURIComponent(action)}`;
}

export interface LaunchParams {
  /** The tab to show first; it may name no tab at all. */
  readonly media: string;
  /** The tool the first tab shows first, when the address names one. */
  readonly action?: string;
}

/** The launch parameters of the query `search` ("?media=video&action=video-trim"). */
export function readLaunchParams(search: string): LaunchParams {
  const params = new URLSearchParams(search);
  const action = params.get('action');
  return {
    media: params.get('media') ?? DEFAULT_TAB,
    ...(action === null ? {} : { action }),
  };
}

/** The tab a tool window at `address` shows; an empty `media` counts as none. */
export function shownTab(address: string): string {
  const withoutFragment = address.split('#', 1)[0] ?? '';
  const start = withoutFragment.indexOf('?');
  const { media } = readLaunchParams(start < 0 ? '' : withoutFragment.slice(start));
  return media === '' ? DEFAULT_TAB : media;
}

/**
 * The address `location` rewritten for `tab`: `media` set to it, `action` gone, every other
 * part of the query kept as written. Answers the path onwards, so that the origin never changes.
 */
export function addressForTab(
  location: { readonly pathname: string; readonly search: string; readonly hash: string },
  tab: string,
): string {
  const media = `media=${encodeURIComponent(tab)}`;
  const parts: string[] = [];
  let placed = false;
  for (const part of location.search.replace(/^\?/, '').split('&')) {
    if (part === '') continue;
    const key = keyOf(part);
    if (key === 'action') continue;
    if (key !== 'media') {
      parts.push(part);
    } else if (!placed) {
      parts.push(media);
      placed = true;
    }
  }
  if (!placed) parts.push(media);
  return `${location.pathname}?${parts.join('&')}${location.hash}`;
}

/** The decoded name of one `name=value` part; one that does not decode stays as written. */
function keyOf(part: string): string {
  const name = part.split('=', 1)[0] ?? '';
  try {
    return decodeURIComponent(name.replace(/\+/g, ' '));
  } catch {
    return name;
  }
}
