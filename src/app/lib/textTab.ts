// Who sees the Text tab: users whose name contains one of the installation's listed names.

/**
 * The installation's list of lower-case user names. The pages get no such setting yet, so
 * nobody sees the tab until they do.
 */
export const SPECIAL_USER_NAMES: readonly string[] = [];

/**
 * Whether `userName` (as stored, any case) contains a listed name. Blank entries are skipped:
 * an empty name is contained in every text and would show the tab to everyone.
 */
export function showsTextTab(userName: unknown, allowList: readonly string[]): boolean {
  if (typeof userName !== 'string') return false;
  const name = userName.toLowerCase();
  return allowList.some((entry) => entry.trim() !== '' && name.includes(entry.toLowerCase()));
}
