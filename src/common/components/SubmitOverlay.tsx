import { Icon } from '../icons';
import './forms.css';

/** Dims a form while it is being sent, with a spinner and the step under way. */
export function SubmitOverlay({ message }: { message?: string }) {
  return (
    <div className="form-overlay" role="status" aria-live="polite" data-overlay="">
      <Icon name="loader" size={24} class="animate-spin" />
      {message === undefined || message === '' ? null : (
        <p className="form-overlay-message" data-overlay-message="">
          {message}
        </p>
      )}
    </div>
  );
}
