import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { cn } from '../../common/cn';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { IDLE, RECORDING, recorderStep, type RecorderEvent, type Recording } from '../lib/recorder';
import { recordedLabel, shortcutLabel } from '../lib/shortcut';

export interface ShortcutRecorderProps {
  /** The shortcut in force, as stored. */
  hotkey: string;
  /** Registers the recorded shortcut; a rejection leaves the recorder open. */
  onRecorded: (hotkey: string) => Promise<void>;
}

/** The shortcut button, which turns into a field that records the next key combination. */
export function ShortcutRecorder({ hotkey, onRecorded }: ShortcutRecorderProps) {
  const [recording, setRecording] = useState<Recording>(IDLE);
  const field = useRef<HTMLInputElement>(null);
  // Key events can come faster than renders; each step must see the one before it.
  const current = useRef<Recording>(IDLE);

  const apply = (next: Recording): void => {
    current.current = next;
    setRecording(next);
  };

  useEffect(() => {
    if (recording.editMode) field.current?.focus();
  }, [recording.editMode]);

  const step = (event: RecorderEvent): void => {
    const { next, commit } = recorderStep(current.current, event);
    apply(next);
    if (commit === undefined) return;
    onRecorded(commit).then(
      () => apply(IDLE),
      (failure: unknown) => error(`Error registering hotkey: ${getErrorMessage(failure)}`),
    );
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>): void => {
    event.preventDefault();
    event.stopPropagation();
    step({ type: 'keydown', code: event.code });
  };

  const onKeyUp = (event: KeyboardEvent<HTMLInputElement>): void => {
    event.preventDefault();
    step({ type: 'keyup' });
  };

  if (!recording.editMode) {
    return (
      <button
        type="button"
        className="settings-shortcut"
        data-shortcut=""
        onClick={() => apply(RECORDING)}
      >
        {shortcutLabel(hotkey)}
      </button>
    );
  }
  return (
    <input
      ref={field}
      type="text"
      readOnly
      className={cn('settings-shortcut settings-shortcut-field', recording.refused && 'refused')}
      aria-invalid={recording.refused ? true : undefined}
      data-shortcut-field=""
      placeholder="Press the keys, then Enter"
      value={recordedLabel(recording.keys)}
      onKeyDownCapture={onKeyDown}
      onKeyUpCapture={onKeyUp}
      onBlur={() => step({ type: 'blur' })}
    />
  );
}
