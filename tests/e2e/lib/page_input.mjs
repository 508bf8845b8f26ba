// Acting on a page's controls the way a user would, from inside the page: clicks on buttons
// and text typed into fields that React controls (the value goes through the element's own
// setter, then an input event, exactly as typing delivers it).

/** Script (for Running.execute) that clicks the element `selector`; false when it is missing. */
export const clickScript = `
  const element = document.querySelector(arguments[0]);
  if (element === null) return false;
  element.click();
  return true;`;

/** Script that types `arguments[1]` into the field `arguments[0]`. */
export const typeScript = `
  const field = document.querySelector(arguments[0]);
  if (field === null) return false;
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement : HTMLInputElement;
  Object.getOwnPropertyDescriptor(prototype.prototype, 'value').set.call(field, arguments[1]);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;

/** Script that gives the text of `arguments[0]`, or null when it is missing. */
export const textScript = `
  const element = document.querySelector(arguments[0]);
  return element === null ? null : element.textContent;`;

/** Helpers bound to one window of a running program. */
export function pageOf(app, label) {
  return {
    click: async (selector) => {
      if (!(await app.execute(label, clickScript, [selector]))) {
        throw new Error(`no ${selector} in window ${label}`);
      }
    },
    type: async (selector, text) => {
      if (!(await app.execute(label, typeScript, [selector, text]))) {
        throw new Error(`no field ${selector} in window ${label}`);
      }
    },
    text: (selector) => app.execute(label, textScript, [selector]),
    run: (script, args = []) => app.execute(label, script, args),
  };
}
