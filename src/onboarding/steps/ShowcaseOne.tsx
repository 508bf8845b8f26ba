import { Showcase } from './Showcase';

export function ShowcaseOne({ onContinue }: { onContinue: () => void }) {
  return (
    <Showcase
      picture="/images/showcase1.png"
      headline="Instant Access from the Menu Bar."
      text="Convert, enhance, or edit images, videos, and PDFs with ease."
      onContinue={onContinue}
    />
  );
}
