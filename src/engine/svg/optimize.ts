// A drawing's text rewritten smaller, off the page's thread and within its time limit. What has
// nothing left to show is no result: an empty file, or a text with no drawing in it, fails.
import { RunFailure } from '../failure';
import { runSvgTask } from './svgTasks';

/** The optimized text of the drawing `text`; fails for a text with no drawing in it. */
export async function optimizeDrawing(text: string): Promise<string> {
  if (text.trim() === '') throw RunFailure.problem('empty', 'the file is empty');
  const optimized = (await runSvgTask('optimize', text)) ?? '';
  if (!/<svg[\s>/]/.test(optimized)) {
    throw RunFailure.problem('damaged', 'the optimized text holds no svg element');
  }
  return optimized;
}
