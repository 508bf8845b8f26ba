import { useRef, useState, type FormEvent } from 'react';
import { dialog, getCurrentWindow } from '../framework';
import { submitReport } from './lib';
import { Tooltip } from '../common/controls';
import { getErrorMessage } from '../common/errors';
import { failureMessage } from '../common/failureMessage';
import { Icon } from '../common/icons';
import { error, info } from '../common/log';
import { useLive } from '../common/useLive';
import { SubmitOverlay } from '../common/components/SubmitOverlay';
import { SupportNotice } from '../common/components/SupportNotice';
import '../common/components/forms.css';

export const SUCCESS_MS = 2000;
/** Pause after a report before the closing countdown starts. */
export const CLOSE_PAUSE_MS = 1000;
export const CLOSE_SECONDS = 3;

const IMAGE_FILTER = { name: 'Images', extensions: ['jpg', 'jpeg', 'png', 'webp', 'avif'] };

export interface ReportProps {
  /** Close the window after a report was sent (the report page does; the tool window not). */
  autoClose?: boolean;
}

/** The bug-report form. */
export function Report({ autoClose = true }: ReportProps) {
  const [email, setEmail] = useState('');
  const [description, setDescription] = useState('');
  const [attachmentPaths, setAttachmentPaths] = useState<string[]>([]);
  const [message, setMessage] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [showSuccess, setShowSuccess] = useState(false);
  const [errorMessage, setErrorMessage] = useState('');
  const live = useLive();
  const running = useRef(false);

  const chooseAttachments = async (): Promise<void> => {
    try {
      const chosen = await dialog.open({ multiple: true, filters: [IMAGE_FILTER] });
      if (chosen !== null && live.current) setAttachmentPaths(chosen);
    } catch (failure) {
      error(`Error choosing attachments: ${getErrorMessage(failure)}`);
    }
  };

  const handleSubmit = async (event: FormEvent<HTMLFormElement>): Promise<void> => {
    event.preventDefault();
    if (running.current || description === '') return;
    running.current = true;
    setSubmitting(true);
    try {
      await submitReport(email, description, attachmentPaths, (step) => {
        if (live.current) setMessage(step);
      });
    } catch (failure) {
      const text = failureMessage(failure, 'An unknown error occurred');
      if (live.current) {
        setMessage(text);
        setErrorMessage(text);
        setSubmitting(false);
      }
      running.current = false;
      return;
    }
    info('Report submitted successfully');
    if (!live.current) return;
    setShowSuccess(true);
    setTimeout(() => {
      if (live.current) setShowSuccess(false);
    }, SUCCESS_MS);
    setMessage('Report submitted successfully');
    setEmail('');
    setDescription('');
    setAttachmentPaths([]);
    if (autoClose) {
      countDownToClose(setMessage);
      return;
    }
    setSubmitting(false);
    running.current = false;
  };

  return (
    <form className="form-panel" onSubmit={(event) => void handleSubmit(event)} data-form="report">
      <div className="flex flex-col gap-1">
        <h2 className="form-title">Submit a Bug Report</h2>
        <p className="form-text">
          Please describe the issue you're experiencing. Include steps to reproduce if possible.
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
        name="description"
        rows={6}
        className="form-field"
        placeholder="Describe the bug here..."
        value={description}
        onChange={(event) => setDescription(event.target.value)}
      />
      {errorMessage === '' ? null : <SupportNotice />}
      {showSuccess ? (
        <div className="form-notice form-notice-success" role="status" data-success-notice="">
          <Icon name="check-circle" size={16} class="shrink-0" />
          Report submitted successfully
        </div>
      ) : null}
      <div className="flex items-center gap-3">
        <button
          type="button"
          className="form-secondary"
          data-attach=""
          onClick={() => void chooseAttachments()}
        >
          <Icon name="paperclip" size={14} />
          {attachmentPaths.length === 0 ? 'Add Attachments' : 'Change Attachments'}
        </button>
        <AttachmentLine paths={attachmentPaths} onClear={() => setAttachmentPaths([])} />
        <button
          type="submit"
          className="form-submit ml-auto"
          disabled={description === '' || submitting}
          data-submit=""
        >
          {submitting ? 'Submitting...' : 'Submit Report'}
        </button>
      </div>
      {submitting ? <SubmitOverlay message={message} /> : null}
    </form>
  );
}

function AttachmentLine({ paths, onClear }: { paths: readonly string[]; onClear: () => void }) {
  if (paths.length === 0) return null;
  const text =
    paths.length === 1 ? (
      <SinglePath path={paths[0] ?? ''} />
    ) : (
      <Tooltip content={paths.join('\n')} placement="top" class="min-w-0">
        <span className="truncate">{`${paths.length} attachments selected`}</span>
      </Tooltip>
    );
  return (
    <div className="flex min-w-0 items-center gap-1 text-xs text-white/60" data-attachments="">
      {text}
      <button
        type="button"
        className="flex-center size-5 shrink-0 rounded hover:bg-white/10"
        aria-label="Remove attachments"
        data-clear-attachments=""
        onClick={onClear}
      >
        <Icon name="close" size={12} />
      </button>
    </div>
  );
}

/**
 * The whole path; when it is too long, its folder gives way first, so that the file's own name
 * stays readable.
 */
function SinglePath({ path }: { path: string }) {
  const cut = path.lastIndexOf('/') + 1;
  return (
    <span className="flex min-w-0" title={path}>
      <span className="truncate">{path.slice(0, cut)}</span>
      <span className="max-w-full shrink-0 truncate">{path.slice(cut)}</span>
    </span>
  );
}

/**
 * After a pause, counts the seconds down in the overlay's text and closes the window at zero.
 * The window going ends the count with the page.
 */
function countDownToClose(show: (message: string) => void): void {
  let seconds = CLOSE_SECONDS;
  const tick = (): void => {
    if (seconds === 0) {
      getCurrentWindow()
        .close()
        .catch((failure: unknown) => error(`Error closing window: ${getErrorMessage(failure)}`));
      return;
    }
    show(`Window closing in ${seconds} seconds...`);
    seconds -= 1;
    setTimeout(tick, 1000);
  };
  setTimeout(tick, CLOSE_PAUSE_MS);
}
