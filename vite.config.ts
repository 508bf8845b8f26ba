import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The six entry pages sit at the repo root so that they land at the root of dist/,
// where the native asset table expects them.
const pages = ['app', 'tray', 'settings', 'onboarding', 'splash', 'report'] as const;

const rootFile = (name: string): string => fileURLToPath(new URL(name, import.meta.url));

export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: true,
    // WebKitGTK understands modulepreload; the polyfill would only add code to every entry.
    modulePreload: { polyfill: false },
    // Inlined assets would turn into data: URLs the content-security policy does not allow.
    assetsInlineLimit: 0,
    rollupOptions: {
      input: Object.fromEntries(pages.map((page) => [page, rootFile(`${page}.html`)])),
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        // Every page loads only the modules it imports: Rollup groups them by the pages that
        // share them, and a service that one form or a release-only path needs is imported
        // there, lazily. React gets a stable name; groups too small to be worth a request of
        // their own join another as long as no page runs code it did not run before.
        manualChunks(id) {
          if (/\/node_modules\/(react|react-dom|scheduler)\//.test(id)) return 'react';
          return undefined;
        },
        experimentalMinChunkSize: 10_000,
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
    restoreMocks: true,
    unstubGlobals: true,
    // Many tests load their module afresh; on a machine shared with other builds the first
    // load alone can take seconds, which is no fault of the code under test.
    testTimeout: 20_000,
  },
});
