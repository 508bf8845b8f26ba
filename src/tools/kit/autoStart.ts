// A tool that received files from the file manager may run at once with its last options.
import { isSettingsRecord } from '../../common/settings';
import { store } from '../../common/store';

/**
 * Runs `process` with the tool's stored options (or none) when the files came through the
 * tool's intake (`autoStart`) and the user switched automatic start on. Stored options that
 * are not valid JSON fail the call before anything runs.
 */
export async function handleAutoStart<Options>(
  process: (options?: Options) => unknown,
  autoStart = false,
  configKey: string,
): Promise<void> {
  const stored = localStorage.getItem(configKey);
  const options = stored !== null && stored !== '' ? (JSON.parse(stored) as Options) : undefined;
  const settings = await store.get('settings');
  if (!autoStart || !isSettingsRecord(settings) || settings.enableAutoStart !== true) return;
  await process(options);
}
