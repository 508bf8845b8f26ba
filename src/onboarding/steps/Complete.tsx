import { useEffect, useState } from 'react';
import { getErrorMessage } from '../../common/errors';
import { Icon } from '../../common/icons';
import { error } from '../../common/log';
import { getCurrentWindow } from '../../framework';

/** Seconds before the window closes by itself. */
export const CLOSE_AFTER_SECONDS = 5;

function closeWindow(): void {
  getCurrentWindow()
    .close()
    .catch((failure: unknown) => error(`Error closing onboarding: ${getErrorMessage(failure)}`));
}

/** "All Set!", and the window closing after a countdown. */
export function Complete() {
  const [seconds, setSeconds] = useState(CLOSE_AFTER_SECONDS);

  useEffect(() => {
    if (seconds === 0) {
      closeWindow();
      return;
    }
    const timer = setTimeout(() => setSeconds(seconds - 1), 1000);
    return () => clearTimeout(timer);
  }, [seconds]);

  return (
    <div className="onboarding-step onboarding-centred">
      <Icon name="check-circle" size={56} class="text-green-400" />
      <div className="flex flex-col items-center gap-2 text-center">
        <h1 className="onboarding-title">All Set!</h1>
        <p className="onboarding-text">Setup complete! Let the magic of Vantorel begin.</p>
      </div>
      <button type="button" className="onboarding-button onboarding-close" onClick={closeWindow}>
        {`Close (${seconds})`}
      </button>
    </div>
  );
}
