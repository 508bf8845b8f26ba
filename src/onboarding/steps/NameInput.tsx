import { useRef, useState, type FormEvent } from 'react';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { sendSignal } from '../../common/signals';
import { store } from '../../common/store';
import { telemetry } from '../../common/telemetry';

/** Stores the name exactly as typed and announces it. */
export async function saveName(name: string): Promise<void> {
  await store.set('name', name);
  await sendSignal('ONBOARDING_SETNAME', { userName: name });
}

/** "Welcome to Vantorel": the user's name. */
export function NameInput({ onComplete }: { onComplete: () => void }) {
  const [name, setName] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const busy = useRef(false);

  const submitName = async (event: FormEvent<HTMLFormElement>): Promise<void> => {
    event.preventDefault();
    if (busy.current || name === '') return;
    busy.current = true;
    setSubmitting(true);
    try {
      await saveName(name);
    } catch (failure) {
      error(`Error saving name: ${getErrorMessage(failure)}`);
      void telemetry.sendError('SaveNameError', failure);
    }
    onComplete();
  };

  return (
    <div className="onboarding-step onboarding-name">
      <div className="flex flex-1 flex-col items-center justify-center gap-6">
        <img className="onboarding-logo" src="/logo.png" alt="" draggable={false} />
        <div className="flex flex-col items-center gap-1 text-center">
          <h1 className="onboarding-title">Welcome to Vantorel</h1>
          <p className="text-xs text-white/50">
            Your toolbox for images, videos, audio and documents.
          </p>
        </div>
        <form className="onboarding-name-form" onSubmit={(event) => void submitName(event)}>
          <label className="onboarding-label" htmlFor="onboarding-name">
            Name
          </label>
          <div className="onboarding-name-field">
            <input
              id="onboarding-name"
              type="text"
              name="name"
              autoComplete="name"
              autoFocus
              placeholder="Jane Appleseed"
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
            <button
              type="submit"
              className="onboarding-button"
              disabled={name === '' || submitting}
            >
              Continue
            </button>
          </div>
        </form>
      </div>
      <p className="onboarding-terms">
        By continuing you agree to the terms of the{' '}
        <span className="underline">Vantorel End User License Agreement</span>
      </p>
    </div>
  );
}
