import { copyFileSync, existsSync, mkdirSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';

const repoRoot = path.dirname(fileURLToPath(import.meta.url));
const publicDir = path.resolve(repoRoot, 'public');
const defaultOutDir = path.resolve(repoRoot, 'build/ui');

function copyTree(from: string, to: string): void {
  mkdirSync(to, { recursive: true });
  for (const entry of readdirSync(from, { withFileTypes: true })) {
    const source = path.join(from, entry.name);
    const target = path.join(to, entry.name);
    if (entry.isDirectory()) copyTree(source, target);
    else copyFileSync(source, target);
  }
}

// public/ is the Vite root (it holds index.html), so it cannot also be the static folder:
// copy the pictures beside the entry document by hand.
function copyPictures(): Plugin {
  let outDir = defaultOutDir;
  return {
    name: 'tovals-copy-pictures',
    apply: 'build',
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      if (!existsSync(publicDir)) return;
      for (const name of readdirSync(publicDir)) {
        if (name.toLowerCase().endsWith('.png')) copyFileSync(path.join(publicDir, name), path.join(outDir, name));
      }
      const assets = path.join(publicDir, 'assets');
      if (existsSync(assets)) copyTree(assets, path.join(outDir, 'assets'));
    },
  };
}

export default defineConfig({
  root: publicDir,
  publicDir: false,
  base: '/',
  oxc: { jsx: { runtime: 'automatic' } },
  worker: { format: 'iife' },
  build: {
    outDir: defaultOutDir,
    emptyOutDir: true,
    chunkSizeWarningLimit: 10_000,
    rolldownOptions: {
      // The component's React dependencies mark themselves "use client", which means nothing here.
      onwarn(warning, warn) {
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
  plugins: [copyPictures()],
});
