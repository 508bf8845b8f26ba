import { useEffect, useRef, useState } from 'react';

export type LanguageChoice = 'up' | 'down' | 'delete' | 'edit';

const CHOICES: readonly { label: string; choice: LanguageChoice }[] = [
  { label: 'Move up', choice: 'up' },
  { label: 'Move down', choice: 'down' },
  { label: 'Delete', choice: 'delete' },
  { label: 'Edit', choice: 'edit' },
];

/** The three dots of a language row (shown while the pointer is over it) and their menu. */
export function LanguageMenu({ onChoose }: { onChoose: (choice: LanguageChoice) => void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [open]);

  return (
    <div
      ref={box}
      className="relative ml-auto shrink-0"
      onClick={(event) => event.stopPropagation()}
    >
      <button
        type="button"
        className={`language-menu-button ${open ? 'opacity-100' : ''}`}
        aria-label="Language menu"
        onClick={() => setOpen((shown) => !shown)}
        data-language-menu=""
      >
        •••
      </button>
      {open ? (
        <div className="language-menu" role="menu">
          {CHOICES.map(({ label, choice }) => (
            <button
              key={choice}
              type="button"
              role="menuitem"
              className="language-menu-item"
              onClick={() => {
                setOpen(false);
                onChoose(choice);
              }}
            >
              {label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
