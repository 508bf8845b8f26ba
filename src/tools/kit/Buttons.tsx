import type { ReactNode } from 'react';
import { Icon } from '../../common/icons';
import { commands } from '../../framework';
import { CloseCircle, Cross, Magnifier } from './glyphs';

/** The X of a listed file. */
export function RemoveButton({
  onclick,
  label = 'Remove',
}: {
  onclick: () => void;
  label?: string;
}) {
  return (
    <button
      type="button"
      className="flex-center size-6 shrink-0 rounded-md text-white/60 hover:bg-white/10 hover:text-white"
      aria-label={label}
      onClick={onclick}
    >
      <Cross width={16} height={16} />
    </button>
  );
}

export interface ProcessButtonProps {
  verb: string;
  busy: string;
  processing: boolean;
  disabled: boolean;
  onclick: () => void;
}

/** The tool's main action: its verb, or what it is doing while it runs. */
export function ProcessButton({ verb, busy, processing, disabled, onclick }: ProcessButtonProps) {
  return (
    <button
      type="button"
      className="process-button w-full"
      disabled={disabled || processing}
      onClick={onclick}
      data-process=""
    >
      {processing ? busy : verb}
    </button>
  );
}

/**
 * Has the file manager show the written files, selected, in one window (the native side opens
 * their folder where no file manager can select). A failure is not shown: the button stays and
 * can be pressed again.
 */
export async function showInFinder(files: readonly string[]): Promise<void> {
  if (files.length === 0) return;
  try {
    await commands.highlightFilesInFinder(files);
  } catch {
    // Nothing to tell the user: the folder may be open already, the button still works.
  }
}

export function ShowInFinder({ files }: { files: readonly string[] }) {
  return (
    <button
      type="button"
      className="flex items-center justify-center gap-2 text-sm text-primary hover:opacity-90"
      onClick={() => void showInFinder(files)}
      data-show-in-finder=""
    >
      <Magnifier width={16} height={16} />
      Show in finder
    </button>
  );
}

/**
 * After a run: "Show in finder" when there are outputs (else `instead`, what a run without
 * outputs shows), a rule, and "Reset".
 */
export function CompletionActions({
  files,
  instead,
  onreset,
}: {
  files: readonly string[];
  instead?: ReactNode;
  onreset: () => void;
}) {
  return (
    <div className="flex flex-col gap-3">
      {files.length > 0 ? <ShowInFinder files={files} /> : instead}
      <hr className="border-t border-white/10" />
      <button type="button" className="extra-action" onClick={onreset} data-reset="">
        <Icon name="reset" size={16} />
        Reset
      </button>
    </div>
  );
}

/** Stops every job of the run. */
export function CancelButton({ onclick }: { onclick: () => void }) {
  return (
    <button type="button" className="extra-action" onClick={onclick} data-cancel="">
      Cancel
    </button>
  );
}

/** A run that ended without a result: its text ("Conversion canceled") and "Try again". */
export function CanceledBox({
  text,
  closeMark = true,
  onretry,
}: {
  text: string;
  closeMark?: boolean;
  onretry: () => void;
}) {
  return (
    <div
      className="flex items-center justify-center gap-2 rounded-md border border-red-400/30 bg-red-500/10 px-3 py-2 text-sm text-red-300"
      data-canceled-box=""
    >
      {closeMark ? <CloseCircle width={16} height={16} className="shrink-0" /> : null}
      <span>{text}</span>
      <button
        type="button"
        className="text-primary underline-offset-2 hover:underline"
        onClick={onretry}
        data-try-again=""
      >
        Try again
      </button>
    </div>
  );
}
