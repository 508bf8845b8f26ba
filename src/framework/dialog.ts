// Message boxes and the file chooser. Every dialog is modal to the calling window and settles
// when the user has chosen; a cancelled chooser gives null.
import { invoke } from './core';

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageDialogOptions {
  /** Heads the box; the message then follows it. */
  readonly title?: string;
  readonly kind?: MessageKind;
  readonly okLabel?: string;
  readonly cancelLabel?: string;
}

type TitleOrOptions = string | MessageDialogOptions;

const messageArgs = (message: string, options?: TitleOrOptions): Record<string, unknown> => ({
  message,
  ...(typeof options === 'string' ? { title: options } : options),
});

/** Yes/No question; true for yes. */
export const ask = (message: string, options?: TitleOrOptions): Promise<boolean> =>
  invoke<boolean>('plugin:dialog|ask', messageArgs(message, options));

/** OK/Cancel question; true for OK. */
export const confirm = (message: string, options?: TitleOrOptions): Promise<boolean> =>
  invoke<boolean>('plugin:dialog|confirm', messageArgs(message, options));

/** A message with one button; settles when it is dismissed. */
export async function message(text: string, options?: TitleOrOptions): Promise<void> {
  await invoke('plugin:dialog|message', messageArgs(text, options));
}

/** Files the chooser offers: `extensions` without the dot; "*" for every file. */
export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface OpenDialogOptions {
  readonly title?: string;
  /** Choose folders instead of files. */
  readonly directory?: boolean;
  readonly multiple?: boolean;
  readonly filters?: readonly DialogFilter[];
  /** The folder to start in, or a file to start on. */
  readonly defaultPath?: string;
}

export interface SaveDialogOptions {
  readonly title?: string;
  readonly filters?: readonly DialogFilter[];
  /** The folder to start in, or the proposed file (its folder and name). */
  readonly defaultPath?: string;
}

/** Absolute paths of the chosen files or folders; null when cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { ...options });
}

/** The absolute path to save to (an existing file only after the user agreed to replace it). */
export const save = (options: SaveDialogOptions = {}): Promise<string | null> =>
  invoke<string | null>('plugin:dialog|save', { ...options });
