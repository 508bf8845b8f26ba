// Putting a text on the system clipboard from the page.

/**
 * Writes `text` to the clipboard: through the clipboard API, and where the web view refuses
 * that, through a copy of a selected hidden field (which it allows for a user's click).
 */
export async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Refused: copy the old way below.
  }
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.append(field);
  field.select();
  try {
    if (!document.execCommand('copy')) throw new Error('The clipboard refused the text.');
  } finally {
    field.remove();
  }
}
