// The translation languages in the store file, and the first list when it holds none.
import { info } from '../../common/log';
import { serviceSetting } from '../../common/serviceSettings';
import { store } from '../../common/store';
import { commands } from '../../framework';
import { fetchCountry } from './geolocation';
import { defaultLanguages, numbered, storedLanguages, type Language } from './languageList';

/**
 * The stored list; when there is none (or it is empty), the first list of English, the user's
 * country and the system language, not stored until the user changes it.
 */
export async function loadLanguages(): Promise<Language[]> {
  info('Loading languages');
  await store.whenLoaded();
  const stored = storedLanguages(await store.get('languages'));
  if (stored !== undefined && stored.length > 0) {
    info(`${stored.length} languages loaded from local storage`);
    return stored;
  }
  info('No languages found, inserting default languages');
  const [country, locale] = await Promise.all([
    fetchCountry(serviceSetting('IP_GEOLOCATION_URL')),
    commands.getLocale().catch(() => ''),
  ]);
  return defaultLanguages(country, locale);
}

/** Stores the whole list, each entry's `order` its place; answers the list as stored. */
export async function saveLanguages(list: readonly Language[]): Promise<Language[]> {
  info(`Saving languages: ${list.length}`);
  const ordered = numbered(list);
  await store.set('languages', ordered);
  return ordered;
}
