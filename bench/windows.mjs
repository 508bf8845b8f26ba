// Which web views a running program has: every page its views hold (hidden windows too), read
// from WebKit's remote inspector listing, and which of its windows are shown on the X server.
// Both programs of a comparison are asked the same way.

import { execFileSync } from 'node:child_process';

const XDOTOOL = '/usr/bin/xdotool';

/** The environment that makes WebKit list a program's pages on `port`. */
export const inspectorEnv = (port) => ({ WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` });

/** The address of the page of every web view of the program listing on `port`. */
export async function pages(port) {
  const response = await fetch(`http://127.0.0.1:${port}/`);
  if (!response.ok) throw new Error(`the inspector listing answered ${response.status}`);
  const html = await response.text();
  return [...html.matchAll(/class="targeturl">([^<]*)</g)].map((match) => match[1]);
}

/** Width and height of every window of process `pid` that is mapped on the X server. */
export function shownWindows(pid) {
  let ids;
  try {
    ids = execFileSync(XDOTOOL, ['search', '--onlyvisible', '--pid', String(pid)], {
      encoding: 'utf8',
    });
  } catch (error) {
    if (error.status === 1) return []; // xdotool's "nothing found"
    throw error;
  }
  return ids
    .split('\n')
    .filter(Boolean)
    .map((id) => {
      const shell = execFileSync(XDOTOOL, ['getwindowgeometry', '--shell', id], {
        encoding: 'utf8',
      });
      const value = (name) => Number(shell.match(new RegExp(`^${name}=(\\d+)$`, 'm'))?.[1]);
      return { width: value('WIDTH'), height: value('HEIGHT') };
    });
}

/** Pages and shown windows of the program `pid` listing on `port`, at one moment. */
export async function census(pid, port) {
  return { pages: await pages(port), shown: shownWindows(pid) };
}
