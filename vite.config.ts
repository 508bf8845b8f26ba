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
        // Stable names for the shared chunks: third-party code and our common page parts.
        // Style sheets stay with the pages that link them: a shared chunk would hand every
        // page the tray's and the tool panels' rules as well.
        manualChunks(id) {
          if (/\.css($|\?)/.test(id)) return undefined;
          if (id.includes('/node_modules/')) return 'lib';
          if (id.includes('/src/common/')) return 'common';
          return undefined;
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
    restoreMocks: true,
    unstubGlobals: true,
  },
});
