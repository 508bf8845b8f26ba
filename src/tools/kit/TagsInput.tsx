import { useState } from 'react';
import { Cross } from './glyphs';
import { afterKey, afterLeave, tagsPlaceholder, type TagsEdit } from './tagsInput';

export interface TagsInputProps {
  value: readonly string[];
  /** Every change of the list; the owner passes the new list back as `value`. */
  onchange: (tags: string[]) => void;
}

/** Texts as chips, each with its X, then a field that adds the next one on Tab or Enter. */
export function TagsInput({ value, onchange }: TagsInputProps) {
  const [text, setText] = useState('');
  const apply = (edit: TagsEdit) => {
    setText(edit.text);
    if (edit.tags !== value) onchange([...edit.tags]);
  };
  return (
    <div
      className="flex min-w-0 flex-1 flex-wrap items-center gap-1 rounded-md border border-white/10 bg-white/5 p-1 focus-within:border-primary"
      data-tags=""
    >
      {value.map((tag) => (
        <span
          key={tag}
          className="tag flex max-w-full items-center gap-1 py-0.5 pl-2 pr-1 text-xs text-white/90"
          data-tag={tag}
        >
          <span className="truncate whitespace-pre">{tag}</span>
          <button
            type="button"
            className="flex-center size-4 shrink-0 rounded-full text-white/60 hover:bg-white/10 hover:text-white"
            aria-label={`Remove ${tag}`}
            onClick={() => onchange(value.filter((kept) => kept !== tag))}
          >
            <Cross width={10} height={10} />
          </button>
        </span>
      ))}
      <input
        type="text"
        className="min-w-20 flex-1 bg-transparent px-1 py-0.5 text-xs outline-none"
        value={text}
        placeholder={tagsPlaceholder(value)}
        spellCheck={false}
        onChange={(event) => setText(event.currentTarget.value)}
        onKeyDown={(event) => {
          const edit = afterKey(event.key, text, value);
          if (edit.suppress) event.preventDefault();
          apply(edit);
        }}
        onBlur={() => apply(afterLeave(text, value))}
      />
    </div>
  );
}
