import { openExternal } from '../externalLinks';
import { serviceSetting } from '../serviceSettings';
import './forms.css';

/** The notice of a failed submission, with the support address as a mail link. */
export function SupportNotice() {
  const address = serviceSetting('SUPPORT_EMAIL');
  return (
    <div className="form-notice form-notice-error" role="alert" data-error-notice="">
      {address === undefined ? (
        // Without a support address the sentence ends where it can.
        'Something went wrong. Please try again later.'
      ) : (
        <>
          Something went wrong. Please reach us at{' '}
          <a
            href={`mailto:${address}`}
            className="underline"
            onClick={(event) => {
              event.preventDefault();
              openExternal(`mailto:${address}`);
            }}
          >
            {address}
          </a>
        </>
      )}
    </div>
  );
}
