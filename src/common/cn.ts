// Joining class names, where of two utility classes that set the same style property only the
// later one stays (so a caller's class overrides a control's own).
import { clsx, type ClassValue } from 'clsx';
import { extendTailwindMerge } from 'tailwind-merge';

export type { ClassValue };

/** The merge rules know the theme's own names, so `text-xxs` is a size and not a colour. */
const merge = extendTailwindMerge({
  extend: {
    theme: {
      text: ['xxs'],
      font: ['sfprotext'],
    },
  },
});

/** One class text from the inputs, in order, conflicts resolved in favour of the later class. */
export function cn(...inputs: ClassValue[]): string {
  return merge(clsx(inputs));
}
