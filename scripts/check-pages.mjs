#!/usr/bin/env node
// Checks the web build in dist/ against what the native asset table and its
// content-security policy rely on: each of the six pages loads exactly one external
// module script from /assets/ and carries no inline script or style of any kind, so
// the only page hash is that of the empty text and no nonce is ever needed. It then prints
// what each page loads before it can run: its entry script with every script that one
// imports statically, and its style sheets (what it may import later is not counted).
// Usage: node scripts/check-pages.mjs [dist-folder]
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const PAGES = ['app', 'tray', 'settings', 'onboarding', 'splash', 'report'].map(
  (name) => `${name}.html`,
);

const ATTRIBUTE = /([^\s"'<>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g;

function attributes(text) {
  const found = new Map();
  for (const m of text.matchAll(ATTRIBUTE)) {
    found.set(m[1].toLowerCase(), m[2] ?? m[3] ?? m[4] ?? '');
  }
  return found;
}

/** Start tags of the markup (comments removed), with their raw attribute text. */
function startTags(html) {
  return [...html.matchAll(/<([a-zA-Z][a-zA-Z0-9-]*)(\s[^>]*)?>/g)].map((m) => ({
    name: m[1].toLowerCase(),
    attrs: attributes(m[2] ?? ''),
    end: m.index + m[0].length,
  }));
}

/**
 * Problems of one page's markup; `exists(path)` tells whether a root-relative path
 * ("/assets/x.js") is a file of the build. An empty list means the page is sound.
 */
export function checkPage(html, exists) {
  const problems = [];
  const markup = html.replace(/<!--[\s\S]*?-->/g, '');
  const tags = startTags(markup);

  const scripts = tags.filter((t) => t.name === 'script');
  if (scripts.length !== 1) {
    problems.push(`has ${scripts.length} script elements, expected exactly 1`);
  }
  for (const script of scripts) {
    const type = script.attrs.get('type');
    const src = script.attrs.get('src');
    const close = markup.slice(script.end).search(/<\/script\s*>/i);
    const text = close < 0 ? null : markup.slice(script.end, script.end + close);
    if (type !== 'module')
      problems.push(`script has type ${JSON.stringify(type ?? null)}, expected "module"`);
    if (src === undefined) {
      problems.push('script has no src (inline script)');
    } else if (!/^\/assets\/[^/]+\.js$/.test(src)) {
      problems.push(`script src ${JSON.stringify(src)} is not a script of /assets/`);
    } else if (!exists(src)) {
      problems.push(`script src ${src} is not in the build`);
    }
    if (text === null) problems.push('script element is not closed');
    else if (text !== '')
      problems.push(`script element has text of its own: ${JSON.stringify(text.slice(0, 60))}`);
  }

  if (tags.some((t) => t.name === 'style')) problems.push('has a style element');
  for (const tag of tags) {
    for (const [name, value] of tag.attrs) {
      if (name.startsWith('on')) problems.push(`<${tag.name}> has an inline handler ${name}`);
      if (name === 'style') problems.push(`<${tag.name}> has an inline style attribute`);
      if (name === 'nonce') problems.push(`<${tag.name}> carries a nonce`);
      if ((name === 'href' || name === 'src') && /^\s*(javascript|data):/i.test(value)) {
        problems.push(`<${tag.name}> ${name} is a ${value.trim().split(':')[0]}: URL`);
      }
      const local = value.startsWith('/') && !value.startsWith('//');
      // The entry script's src is checked above.
      if ((name === 'href' || name === 'src') && local && tag.name !== 'script') {
        if (!exists(value)) problems.push(`<${tag.name}> ${name} ${value} is not in the build`);
      }
    }
  }
  return problems;
}

// Static imports of a built module: `import"./x.js"` and `from"./x.js"`, never `import("./x.js")`.
const STATIC_IMPORT = /(?:\bfrom|\bimport)\s*["']\.\/([^"']+\.js)["']/g;

/**
 * The scripts and style sheets a page loads before it runs, with their sizes in bytes;
 * `read(path)` gives the text of a root-relative path of the build.
 */
export function pageLoad(html, read) {
  const tags = startTags(html.replace(/<!--[\s\S]*?-->/g, ''));
  const styles = tags
    .filter((t) => t.name === 'link' && t.attrs.get('rel') === 'stylesheet')
    .map((t) => t.attrs.get('href'));
  const entry = tags.find((t) => t.name === 'script')?.attrs.get('src');
  const scripts = [];
  const pending = entry === undefined ? [] : [entry];
  while (pending.length > 0) {
    const script = pending.pop();
    if (scripts.includes(script)) continue;
    scripts.push(script);
    const folder = script.slice(0, script.lastIndexOf('/') + 1);
    for (const m of read(script).matchAll(STATIC_IMPORT)) pending.push(folder + m[1]);
  }
  const size = (path) => Buffer.byteLength(read(path));
  return {
    scripts: scripts.map((path) => ({ path, bytes: size(path) })),
    styles: styles.map((path) => ({ path, bytes: size(path) })),
  };
}

function htmlFiles(dir, root = dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return htmlFiles(path, root);
    return name.endsWith('.html') ? [relative(root, path).split(sep).join('/')] : [];
  });
}

function main() {
  const dist = process.argv[2] ?? fileURLToPath(new URL('../dist', import.meta.url));
  if (!existsSync(dist)) {
    console.error(`check-pages: ${dist} does not exist; run "npm run build" first`);
    return 1;
  }
  const exists = (path) => {
    const file = join(dist, decodeURIComponent(path.replace(/[?#].*$/, '')));
    return existsSync(file) && statSync(file).isFile();
  };

  const failures = [];
  const pages = htmlFiles(dist).sort();
  for (const extra of pages.filter((p) => !PAGES.includes(p))) {
    failures.push(`${extra}: not one of the six entry pages`);
  }
  for (const page of PAGES) {
    const path = join(dist, page);
    if (!existsSync(path)) {
      failures.push(`${page}: missing`);
      continue;
    }
    for (const problem of checkPage(readFileSync(path, 'utf8'), exists)) {
      failures.push(`${page}: ${problem}`);
    }
  }

  if (failures.length > 0) {
    console.error(`check-pages: ${failures.length} problem(s) in ${dist}`);
    for (const failure of failures) console.error(`  ${failure}`);
    return 1;
  }
  console.log(`check-pages: ${PAGES.length} pages OK in ${dist}`);
  const read = (path) => readFileSync(join(dist, path), 'utf8');
  const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`.padStart(9);
  const total = (files) => files.reduce((sum, file) => sum + file.bytes, 0);
  console.log('loaded before a page runs (scripts; style sheets):');
  for (const page of PAGES) {
    const { scripts, styles } = pageLoad(read(page), read);
    const largest = [...scripts].sort((a, b) => b.bytes - a.bytes)[0];
    console.log(
      `  ${page.padEnd(16)} ${String(scripts.length).padStart(2)} scripts ${kB(total(scripts))};` +
        ` ${styles.length} sheets ${kB(total(styles))}; largest ${largest.path.slice(8)}` +
        ` ${kB(largest.bytes).trim()}`,
    );
  }
  return 0;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  process.exitCode = main();
}
