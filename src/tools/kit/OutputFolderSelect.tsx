import { useState } from 'react';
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

/** The output folder: the named folders, a folder picked in the dialog, or the dialog entry. */
export function OutputFolderSelect({
  value,
  options,
  disabled,
  fallback = SAME_FOLDER,
  onchange,
}: OutputFolderSelectProps) {
  const [choices, setChoices] = useState<readonly FolderChoice[]>(() => {
    const base = options.map((option) => ({ label: option, value: option }));
    // A stored folder path that is none of the named ones shows as picked.
    return options.includes(value) || value === '' ? base : withPickedFolder(base, value);
  });

  const choose = async (next: string) => {
    if (next === '') {
      setChoices(options.map((option) => ({ label: option, value: option })));
      onchange(fallback);
      return;
    }
    if (next !== CHOOSE_FOLDER) {
      onchange(next);
      return;
    }
    const folder = await dialog.open({ directory: true, multiple: false }).catch(() => null);
    if (typeof folder !== 'string') {
      onchange(fallback);
      return;
    }
    setChoices((current) => withPickedFolder(current, folder));
    onchange(folder);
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
