// The work a drawing's text goes through in the page, the same in the worker that runs it off
// the page's thread and in a run without workers (the tests).
import { optimize, type Config } from 'svgo/browser';
import { checkEntities, type EntityCheck } from './entities';

/** Passes until a pass no longer shortens the text; the default set, which keeps `viewBox`. */
export const OPTIMIZER: Config = {
  multipass: true,
  plugins: ['preset-default'],
};

export type SvgTask = 'check' | 'optimize';

export type SvgAnswer =
  | { readonly ok: true; readonly text?: string }
  | { readonly ok: false; readonly hostile?: EntityCheck; readonly error?: string };

/** Checks the text's entities and, for `optimize`, answers the optimized text. */
export function svgWork(task: SvgTask, text: string): SvgAnswer {
  const check = checkEntities(text);
  if (!check.ok) return { ok: false, hostile: check };
  if (task === 'check') return { ok: true };
  try {
    return { ok: true, text: optimize(text, OPTIMIZER).data };
  } catch (failure) {
    return { ok: false, error: failure instanceof Error ? failure.message : String(failure) };
  }
}
