// The rules of the chip field: what a key or leaving the field does to the chips and the text.

export interface TagsEdit {
  readonly tags: readonly string[];
  readonly text: string;
  /** The key's own effect is suppressed (Tab keeps the focus, Enter submits nothing). */
  readonly suppress: boolean;
}

/** The text as typed becomes the last chip, unless it is blank or the exact text is a chip. */
export const withTag = (tags: readonly string[], text: string): readonly string[] =>
  text.trim() === '' || tags.includes(text) ? tags : [...tags, text];

/**
 * Tab or Enter on a text that is not blank adds it and empties the field (also when the chip
 * exists already); Backspace in an empty field takes the last chip. Other keys change nothing.
 */
export function afterKey(key: string, text: string, tags: readonly string[]): TagsEdit {
  if ((key === 'Tab' || key === 'Enter') && text.trim() !== '') {
    return { tags: withTag(tags, text), text: '', suppress: true };
  }
  if (key === 'Backspace' && text === '' && tags.length > 0) {
    return { tags: tags.slice(0, -1), text, suppress: false };
  }
  return { tags, text, suppress: false };
}

/** Leaving the field adds a text that is not blank, as Tab or Enter would. */
export const afterLeave = (text: string, tags: readonly string[]): TagsEdit =>
  text.trim() === ''
    ? { tags, text, suppress: false }
    : { tags: withTag(tags, text), text: '', suppress: false };

export const tagsPlaceholder = (tags: readonly string[]): string =>
  tags.length === 0 ? 'Press Tab/Enter to add...' : 'Type here...';
