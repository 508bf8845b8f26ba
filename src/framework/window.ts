import { bridge } from './core';

/** Label of the window this page runs in, as the native side knows it. */
export function currentLabel(): string {
  return bridge().label;
}
