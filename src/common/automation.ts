// End-to-end tests drive the program through WebDriver and need to call page code that the
// bundle does not export. A page offers such functions by name here, and only to a view that
// WebDriver controls: only test builds can be controlled, so in a release build (and in any
// view no test started) nothing is offered.

/** Name of the global that holds what pages offer to automation. */
export const AUTOMATION_GLOBAL = '__automation__';

type Offered = Record<string, (...args: never[]) => unknown>;

/** Makes `functions` callable by tests as `window.__automation__[group][name]`. */
export function offerToAutomation(group: string, functions: Offered): void {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  const holder = globalThis as unknown as Record<string, Record<string, Offered> | undefined>;
  const offered = (holder[AUTOMATION_GLOBAL] ??= {});
  offered[group] = { ...offered[group], ...functions };
}
