// What the download button reads.

export interface DownloadButtonState {
  readonly processing: boolean;
  /** The run's whole percentage; it starts again at 0 for each stream. */
  readonly progress: number;
  /** Download MP3: the sound is being made into MP3 once the download reached 100. */
  readonly extracts?: boolean;
  /** Download MP3 downloads only once it knows the title. */
  readonly waitsForTitle?: boolean;
}

export function downloadButtonLabel(state: DownloadButtonState): string {
  if (!state.processing) return state.waitsForTitle === true ? 'Loading Info...' : 'Download';
  if (state.progress === 0) return 'Preparing...';
  if (state.extracts === true && state.progress === 100) return 'Extracting MP3...';
  return `Downloading... ${state.progress}%`;
}
