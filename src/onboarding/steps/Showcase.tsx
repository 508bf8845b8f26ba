import type { ReactNode } from 'react';

export interface ShowcaseProps {
  picture: string;
  headline: string;
  text: ReactNode;
  onContinue: () => void;
}

/** A picture of what the product does, a headline and "Continue". */
export function Showcase({ picture, headline, text, onContinue }: ShowcaseProps) {
  return (
    <div className="onboarding-step onboarding-showcase">
      <div className="onboarding-picture">
        <img src={picture} alt="" draggable={false} />
      </div>
      <div className="flex flex-col items-center gap-2 text-center">
        <h1 className="onboarding-title">{headline}</h1>
        <p className="onboarding-text">{text}</p>
      </div>
      <button type="button" className="onboarding-button w-full" onClick={onContinue}>
        Continue
      </button>
    </div>
  );
}
