import { serviceSetting } from '../../../common/serviceSettings';
import { PlayMark } from '../../kit/glyphs';
import { playerAddress } from './addresses';

/**
 * The video platform's own player for the address in the field, with the title and length
 * below once they are known; a large play mark while the field is empty.
 */
export function VideoPreview({
  address,
  known,
}: {
  address: string;
  known?: { readonly title: string; readonly duration: string };
}) {
  const embed = serviceSetting('VIDEO_PLATFORM_EMBED');
  if (address === '') {
    return (
      <div className="flex aspect-[16/9] w-full items-center justify-center rounded-md bg-white/5 text-white/20">
        <PlayMark width={72} height={72} />
      </div>
    );
  }
  return (
    <div className="flex w-full flex-col gap-3">
      {embed === undefined ? (
        <div className="aspect-[16/9] w-full rounded-md bg-white/5" />
      ) : (
        <iframe
          className="aspect-[16/9] w-full rounded-md bg-black"
          src={playerAddress(embed, address, serviceSetting('VIDEO_PLATFORM_SHARE_ID'))}
          title="YouTube video player"
          allow="fullscreen"
          allowFullScreen
          data-player=""
        />
      )}
      <VideoFacts known={known} />
    </div>
  );
}

/** The title and a badge with the length, or a grey bar while they are not known. */
export function VideoFacts({
  known,
}: {
  known?: { readonly title: string; readonly duration: string };
}) {
  if (known === undefined) return <div className="h-5 w-2/3 animate-pulse rounded bg-white/10" />;
  return (
    <div className="flex flex-col items-start gap-2">
      <span className="line-clamp-2 text-sm font-medium" data-video-title="">
        {known.title}
      </span>
      <span className="tag px-2 py-0.5 text-xs text-white/70" data-duration="">
        Duration: {known.duration}
      </span>
    </div>
  );
}
