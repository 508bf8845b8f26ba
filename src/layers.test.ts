/// <reference types="node" />
// The layers of the pages' code read one way: app -> tools -> engine -> common -> framework.
// The pages (app, tray, settings, onboarding, splash, report) sit on top; no module of a lower
// layer imports one of a higher layer or a page.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = resolve(__dirname);

/** What each layer may import besides packages: itself and the layers below it. */
const ALLOWED: Readonly<Record<string, readonly string[]>> = {
  framework: ['framework'],
  common: ['common', 'framework'],
  engine: ['engine', 'common', 'framework'],
  tools: ['tools', 'engine', 'common', 'framework'],
};

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

const IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]*)['"]/g;

/** The top folder below src/ of each relative import of `file`. */
function importedLayers(file: string): { spec: string; layer: string }[] {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(IMPORT)].map(([, spec = '']) => {
    const target = relative(SRC, resolve(dirname(file), spec));
    return {
      spec,
      layer: target.startsWith('..') ? '(outside src)' : (target.split('/')[0] ?? ''),
    };
  });
}

describe('the layers of the pages’ code', () => {
  it.each(Object.entries(ALLOWED))('%s imports only %j', (layer, allowed) => {
    const upward = sources(join(SRC, layer)).flatMap((file) =>
      importedLayers(file)
        .filter((found) => !allowed.includes(found.layer))
        .map((found) => `${relative(SRC, file)} imports ${found.spec}`),
    );
    expect(upward).toEqual([]);
  });
});
