import { Showcase } from './Showcase';

export function ShowcaseTwo({ onContinue }: { onContinue: () => void }) {
  return (
    <Showcase
      picture="/images/showcase2.png"
      headline="Right-click to Edit, Convert, or Optimize"
      text={
        <>
          Quickly access editing, conversion, and optimization tools for images, videos, or PDFs by{' '}
          <span className="text-white/80">right-clicking.</span>
        </>
      }
      onContinue={onContinue}
    />
  );
}
