import { useState } from 'react';
import { CustomWindow } from '../common/CustomWindow';
import { cn } from '../common/cn';
import { completeOnboarding } from './lib/complete';
import { Complete } from './steps/Complete';
import { Download } from './steps/Download';
import { NameInput } from './steps/NameInput';
import { ShowcaseOne } from './steps/ShowcaseOne';
import { ShowcaseTwo } from './steps/ShowcaseTwo';
import './onboarding.css';

/** The wizard's steps, in order; it only moves forward. */
export const STEPS = ['ShowcaseOne', 'ShowcaseTwo', 'NameInput', 'Download', 'Complete'] as const;
export type Step = (typeof STEPS)[number];

/** The steps the indicator shows a bar for; from Download on it is hidden. */
const INDICATED: readonly Step[] = ['ShowcaseOne', 'ShowcaseTwo', 'NameInput', 'Download'];

/** The first-run wizard. */
export function Onboarding() {
  const [step, setStep] = useState<Step>('ShowcaseOne');

  const view = (() => {
    switch (step) {
      case 'ShowcaseOne':
        return <ShowcaseOne onContinue={() => setStep('ShowcaseTwo')} />;
      case 'ShowcaseTwo':
        return <ShowcaseTwo onContinue={() => setStep('NameInput')} />;
      case 'NameInput':
        return <NameInput onComplete={() => setStep('Download')} />;
      case 'Download':
        return (
          <Download
            onComplete={() => {
              completeOnboarding();
              setStep('Complete');
            }}
          />
        );
      case 'Complete':
        return <Complete />;
    }
  })();

  const indicated = step === 'ShowcaseOne' || step === 'ShowcaseTwo' || step === 'NameInput';
  return (
    <CustomWindow noHeader>
      <div className="onboarding" data-step={step}>
        {view}
        {indicated ? (
          <div className="onboarding-indicator" aria-hidden="true">
            {INDICATED.map((bar) => (
              <span key={bar} className={cn('onboarding-bar', bar === step && 'current')} />
            ))}
          </div>
        ) : null}
      </div>
    </CustomWindow>
  );
}
