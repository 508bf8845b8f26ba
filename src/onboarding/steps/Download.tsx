import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../common/icons';
import { useLive } from '../../common/useLive';
import { ProgressBar } from '../../tools/kit/ProgressBar';
import { runDownload, type DownloadServices } from '../lib/download';
import { toolDownloads } from '../lib/toolDownloads';

export interface DownloadProps {
  onComplete: () => void;
  /** Where the archives come from; tests give their own. */
  services?: DownloadServices;
}

/** "Downloading Libraries...": the tool archives, group by group. */
export function Download({ onComplete, services = toolDownloads }: DownloadProps) {
  const [message, setMessage] = useState('');
  const [failure, setFailure] = useState<string>();
  const step = useRef(1);
  const live = useLive();
  const started = useRef(false);

  const startDownload = (): void => {
    const view = {
      setStep: (next: number) => {
        step.current = next;
      },
      setMessage: (text: string) => {
        if (live.current) setMessage(text);
      },
      setError: (text: string) => {
        if (live.current) setFailure(text);
      },
    };
    void runDownload(step.current, services, view).then((done) => {
      if (done && live.current) onComplete();
    });
  };

  useEffect(() => {
    // Once per step: the sequence must not run twice side by side.
    if (started.current) return;
    started.current = true;
    startDownload();
  }, []);

  const handleTryAgain = (): void => {
    setMessage('');
    setFailure(undefined);
    startDownload();
  };

  return (
    <div className="onboarding-step onboarding-centred">
      <Icon name="cloud-download" size={56} class="text-white/80" />
      <div className="flex flex-col items-center gap-2 text-center">
        <h1 className="onboarding-title">Downloading Libraries...</h1>
        <p className="onboarding-text">
          Please wait while we download libraries and resources for Vantorel to work properly
        </p>
      </div>
      <div className="onboarding-download-status" data-download-step={step.current}>
        {failure === undefined ? (
          <>
            {message === '' ? null : (
              <p className="text-xs text-white/60" data-download-message="">
                {message}
              </p>
            )}
            <ProgressBar />
          </>
        ) : (
          <>
            <p className="text-sm text-red-400" data-download-error="">
              {failure}
            </p>
            <button type="button" className="onboarding-button" onClick={onComplete}>
              Skip Download
            </button>
            <button type="button" className="onboarding-text-button" onClick={handleTryAgain}>
              Try again
            </button>
          </>
        )}
      </div>
    </div>
  );
}
