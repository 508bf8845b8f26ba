// A drawing's text checked or optimized in a worker with a time limit: a hostile drawing fails
// its row, and the window stays responsive however long its parse would take.
import { RunFailure } from '../failure';
import { svgWork, type SvgAnswer, type SvgTask } from './svgWork';

/** How long the parse of one drawing may take. */
export const SVG_TIME_LIMIT_MS = 15_000;

/** Workers at work at once; more drawings wait for one of them. */
const WORKERS = 4;

/** The sentence of a drawing whose entities expand beyond bounds. */
export const HOSTILE_SVG = 'This SVG file is built to exhaust memory when read: it is left alone.';

let busy = 0;
const waiting: (() => void)[] = [];

async function slot(): Promise<() => void> {
  if (busy >= WORKERS) await new Promise<void>((resolve) => waiting.push(resolve));
  busy += 1;
  return () => {
    busy -= 1;
    waiting.shift()?.();
  };
}

function inWorker(task: SvgTask, text: string, limit: number): Promise<SvgAnswer | 'timeout'> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./svgWorker.ts', import.meta.url), { type: 'module' });
    const timer = setTimeout(() => {
      worker.terminate();
      resolve('timeout');
    }, limit);
    worker.onmessage = (event: MessageEvent<SvgAnswer>) => {
      clearTimeout(timer);
      worker.terminate();
      resolve(event.data);
    };
    worker.onerror = (event) => {
      clearTimeout(timer);
      worker.terminate();
      reject(new Error(event.message));
    };
    worker.postMessage({ task, text });
  });
}

/**
 * Runs `task` on a drawing's text off the page's thread (in the page itself where there are no
 * workers) and answers the optimized text for `optimize`. Fails with a plain sentence for a
 * hostile drawing, a parse past the time limit, or text the optimizer cannot read.
 */
export async function runSvgTask(
  task: SvgTask,
  text: string,
  limit = SVG_TIME_LIMIT_MS,
): Promise<string | undefined> {
  let answer: SvgAnswer | 'timeout';
  if (typeof Worker === 'undefined') {
    answer = svgWork(task, text);
  } else {
    const release = await slot();
    try {
      answer = await inWorker(task, text, limit);
    } finally {
      release();
    }
  }
  if (answer === 'timeout') {
    throw RunFailure.problem('limits', `reading the drawing took longer than ${limit / 1000} s`);
  }
  if (answer.ok) return answer.text;
  if (answer.hostile !== undefined && !answer.hostile.ok) {
    throw RunFailure.shown(
      HOSTILE_SVG,
      `the drawing's entities fail the ${answer.hostile.reason} bound`,
    );
  }
  throw RunFailure.problem('damaged', answer.error ?? 'the drawing cannot be read');
}
