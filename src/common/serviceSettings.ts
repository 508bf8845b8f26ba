// Addresses and identifiers of the remote services, as the installation sets them. None is
// compiled in: the native side hands the non-secret values to every page at document start as
// a frozen object; service keys are never among them (see constants.ts). Besides them, the
// digests of the tool archives the installation may install.

/** The names a page may ask for. */
export type ServiceSettingName =
  /** Address of the hosted-database project. */
  | 'SUPABASE_URL'
  /** Application id of the analytics client (upper-case UUID). */
  | 'TELEMETRY_DECK_ID'
  /** Address the analytics client sends to; the client's own default when unset. */
  | 'TELEMETRY_TARGET'
  /** Address of the event collector. */
  | 'TELEGRAM_EVENT_URL'
  /**
   * Base address of the tool archives ("/libraries" at the end): the installation's content
   * server, else the program's own page origin, which serves the archives it ships.
   */
  | 'LIBRARY_CDN'
  /** A web address that answers 200 while the machine is online. */
  | 'CONNECTIVITY_PROBE_URL'
  /** Client address of the error-reporting service. */
  | 'ERROR_REPORTING_DSN'
  /** The product's web site: requests to it carry trace headers. */
  | 'PRODUCT_WEBSITE'
  /** Endpoint and site id of the page analytics. */
  | 'PAGE_ANALYTICS_ENDPOINT'
  | 'PAGE_ANALYTICS_SITE_ID'
  /** The address users reach support at; forms show it when a submission failed. */
  | 'SUPPORT_EMAIL'
  /** The sender address of the reports the program sends by itself. */
  | 'SYSTEM_REPORT_EMAIL'
  /** Invite link of the community chat. */
  | 'COMMUNITY_CHAT_URL'
  /** The video platform's domain, as the download tools' address fields take it. */
  | 'VIDEO_PLATFORM_DOMAIN'
  /** Address of the platform's embedded player; a video's id follows it after "/". */
  | 'VIDEO_PLATFORM_EMBED'
  /** The share identifier the player preview passes as `si`. */
  | 'VIDEO_PLATFORM_SHARE_ID'
  /** Chat completions of the AI text service; its key comes only from `getConstantValue`. */
  | 'AI_TEXT_URL'
  /** An address that answers the caller's country as JSON (`country`, a region code). */
  | 'IP_GEOLOCATION_URL';

/** Settings that hold a list of texts. */
export type ServiceListName =
  /** Lower-case user names that see the Text tab and get a temporary folder on the Desktop. */
  'SPECIAL_USER_NAMES';

/** Name of the global the native side fills before any page script runs. */
export const SERVICE_SETTINGS_GLOBAL = '__FW_PAGE_SETTINGS__';

/**
 * The value of `name`, or undefined when the installation does not set it (or sets something
 * other than a non-empty text); the service that needs it then stays off. Read at every call,
 * so nothing depends on module load order.
 */
export function serviceSetting(name: ServiceSettingName): string | undefined {
  const value = settingValue(name);
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The texts of the list `name`; an absent setting is an empty list, non-texts are skipped. */
export function serviceList(name: ServiceListName): string[] {
  const value = settingValue(name);
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is string => typeof item === 'string');
}

/** The raw value of one setting the native side handed over, if any. */
function settingValue(name: string): unknown {
  const all = (globalThis as Record<string, unknown>)[SERVICE_SETTINGS_GLOBAL];
  if (typeof all !== 'object' || all === null) return undefined;
  return Object.prototype.hasOwnProperty.call(all, name)
    ? (all as Record<string, unknown>)[name]
    : undefined;
}

/** Name of the setting that maps each tool archive to its SHA-256. */
const LIBRARY_DIGESTS = 'LIBRARY_DIGESTS';

/**
 * The SHA-256 (64 lower-case hexadecimal digits) the installation lists for the tool archive
 * `name`, or undefined when it lists none: such an archive is never installed.
 */
export function libraryDigest(name: string): string | undefined {
  const digests = settingValue(LIBRARY_DIGESTS);
  if (typeof digests !== 'object' || digests === null) return undefined;
  if (!Object.prototype.hasOwnProperty.call(digests, name)) return undefined;
  const digest = (digests as Record<string, unknown>)[name];
  return typeof digest === 'string' && /^[0-9a-f]{64}$/.test(digest) ? digest : undefined;
}
