import { useRef, useState } from 'react';
import { Select } from '../../common/controls';
import { dialog } from '../../framework';
import { SAME_FOLDER } from '../../common/paths';
import { pickedFolderLabel } from './texts';

export const CHOOSE_FOLDER = 'Choose from Finder';

export interface FolderChoice {
  readonly label: string;
  readonly value: string;
}

/**
 * The choices after a folder was picked: an earlier picked folder (the last choice, unless it
 * is the dialog entry) gives way to the new one, which goes at the end.
 */
export function withPickedFolder(choices: readonly FolderChoice[], folder: string): FolderChoice[] {
  const last = choices.at(-1);
  const kept = last !== undefined && last.value !== CHOOSE_FOLDER ? choices.slice(0, -1) : choices;
  return [...kept, { label: pickedFolderLabel(folder), value: folder }];
}

export interface OutputFolderSelectProps {
  value: string;
  options: readonly string[];
  disabled?: boolean;
  /** Where the choice goes when the folder dialog is dismissed. */
  fallback?: string;
  onchange: (value: string) => void;
}

/**
 * The choices that show `value`: the named folders, and a folder path that is none of them as
 * the picked folder.
 */
export function choicesFor(options: readonly string[], value: string): FolderChoice[] {
  const base = options.map((option) => ({ label: option, value: option }));
  return options.includes(value) || value === '' ? base : withPickedFolder(base, value);
}

/** The output folder: the named folders, a folder picked in the dialog, or the dialog entry. */
export function OutputFolderSelect({
  value,
  options,
  disabled,
  fallback = SAME_FOLDER,
  onchange,
}: OutputFolderSelectProps) {
  const [choices, setChoices] = useState<readonly FolderChoice[]>(() => choicesFor(options, value));
  // The value this menu set last. A value set from outside (the stored options of an automatic
  // start, a reset) builds the choices anew, so the menu always shows where the files go; the
  // user's own choices keep an earlier picked folder in the list.
  const own = useRef(value);
  if (value !== own.current) {
    own.current = value;
    const shown = choicesFor(options, value);
    if (!sameChoices(shown, choices)) setChoices(shown);
  }

  const set = (next: string) => {
    own.current = next;
    onchange(next);
  };

  const choose = async (next: string) => {
    if (next === '') {
      setChoices(choicesFor(options, fallback));
      set(fallback);
      return;
    }
    if (next !== CHOOSE_FOLDER) {
      set(next);
      return;
    }
    const folder = await dialog.open({ directory: true, multiple: false }).catch(() => null);
    if (typeof folder !== 'string') {
      set(fallback);
      return;
    }
    setChoices((current) => withPickedFolder(current, folder));
    set(folder);
  };

  return (
    <Select
      items={choices}
      value={value}
      disabled={disabled}
      onchange={(next) => void choose(String(next))}
    />
  );
}

const sameChoices = (a: readonly FolderChoice[], b: readonly FolderChoice[]): boolean =>
  a.length === b.length && a.every((choice, index) => choice.value === b[index]?.value);
