// The containers and heights Download Video offers, from the formats the video platform lists.
import type { VideoFormat } from '../../../engine/video';

export interface ContainerChoice {
  readonly container: string;
  /** Heights as decimal texts, highest first. */
  readonly heights: readonly string[];
}

export interface FormatSelection {
  readonly choices: readonly ContainerChoice[];
  /** The container of the highest format, and its highest height ('' without video). */
  readonly format: string;
  readonly videoQuality: string;
}

/** The container a media type names: "video/mp4; codecs=..." gives "mp4". */
const containerOf = (mimeType: string): string => /^video\/([^\s;]+)/.exec(mimeType)?.[1] ?? '';

/**
 * The choices the video formats give, grouped by container in order of first appearance after
 * sorting by height, and what they select; none (keep the earlier ones) when a video format
 * has no height.
 */
export function formatChoices(formats: readonly VideoFormat[]): FormatSelection | undefined {
  const videos = formats
    .filter((format) =>
      String(format.mimeType ?? '')
        .toLowerCase()
        .startsWith('video'),
    )
    .map((format) => ({
      container: containerOf(String(format.mimeType).toLowerCase()),
      height: typeof format.height === 'number' ? format.height : undefined,
    }));
  if (videos.some((video) => video.height === undefined)) return undefined;
  videos.sort((a, b) => (b.height ?? 0) - (a.height ?? 0));
  const grouped = new Map<string, string[]>();
  for (const { container, height } of videos) {
    const heights = grouped.get(container) ?? [];
    if (!heights.includes(String(height))) heights.push(String(height));
    grouped.set(container, heights);
  }
  const choices = [...grouped].map(([container, heights]) => ({ container, heights }));
  const first = choices[0];
  return { choices, format: first?.container ?? '', videoQuality: first?.heights[0] ?? '' };
}

/** The highest height of `container` among the choices ('' when it has none). */
export const highestOf = (choices: readonly ContainerChoice[], container: string): string =>
  choices.find((choice) => choice.container === container)?.heights[0] ?? '';
