import { useState, type FormEvent } from 'react';
import { SupportNotice } from '../../common/components/SupportNotice';
import { SubmitOverlay } from '../../common/components/SubmitOverlay';
import '../../common/components/forms.css';
import { failureMessage } from '../../common/failureMessage';
import { Icon } from '../../common/icons';
import { error, info } from '../../common/log';
import { useLive } from '../../common/useLive';
import { submitFeedback } from './feedback';

/** How long the thank-you note stays. */
export const THANKS_MS = 2000;

/** The feedback form of the tool window's settings pane. */
export function Feedback() {
  const [email, setEmail] = useState('');
  const [feedback, setFeedback] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [failed, setFailed] = useState(false);
  const [showSuccess, setShowSuccess] = useState(false);
  const live = useLive();

  const submit = async (event: FormEvent<HTMLFormElement>): Promise<void> => {
    event.preventDefault();
    if (submitting || feedback === '') return;
    setSubmitting(true);
    try {
      await submitFeedback(email, feedback);
      info('Feedback submitted successfully');
      if (!live.current) return;
      setShowSuccess(true);
      setTimeout(() => {
        if (live.current) setShowSuccess(false);
      }, THANKS_MS);
      setEmail('');
      setFeedback('');
    } catch (failure) {
      error(`Submit feedback error: ${failureMessage(failure, 'An unknown error occurred')}`);
      if (live.current) setFailed(true);
    } finally {
      if (live.current) setSubmitting(false);
    }
  };

  return (
    <form className="form-panel" onSubmit={(event) => void submit(event)} data-form="feedback">
      <div className="flex flex-col gap-1">
        <h2 className="form-title">Submit Feedback</h2>
        <p className="form-text">
          We value your feedback! Let us know what you think about Vantorel, suggest features, or{' '}
          share your experience.
        </p>
      </div>
      <input
        type="email"
        name="email"
        className="form-field"
        placeholder="Your email address (Optional)"
        value={email}
        onChange={(event) => setEmail(event.target.value)}
      />
      <textarea
        name="message"
        rows={7}
        className="form-field"
        placeholder="What's on your mind?"
        value={feedback}
        onChange={(event) => setFeedback(event.target.value)}
      />
      {failed ? <SupportNotice /> : null}
      {showSuccess ? (
        <div className="form-notice form-notice-success" role="status" data-success-notice="">
          <Icon name="check-circle" size={16} class="shrink-0" />
          Thank you for your feedback!
        </div>
      ) : null}
      <div className="flex justify-end">
        <button
          type="submit"
          className="form-submit"
          disabled={feedback === '' || submitting}
          data-submit=""
        >
          {submitting ? 'Submitting...' : 'Submit Feedback'}
        </button>
      </div>
      {submitting ? <SubmitOverlay /> : null}
    </form>
  );
}
