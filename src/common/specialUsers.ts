// Users whose name the installation lists: they see the Text tab, and onboarding puts their
// temporary folder on the Desktop.
import { serviceList } from './serviceSettings';

/**
 * Whether `userName` (as stored, any case) contains a listed name. Blank entries are skipped:
 * an empty name is contained in every text and would match everyone.
 */
export function isSpecialUser(
  userName: unknown,
  allowList: readonly string[] = serviceList('SPECIAL_USER_NAMES'),
): boolean {
  if (typeof userName !== 'string') return false;
  const name = userName.toLowerCase();
  return allowList.some((entry) => entry.trim() !== '' && name.includes(entry.toLowerCase()));
}
