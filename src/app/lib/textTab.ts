// Who sees the Text tab: users whose name contains one of the installation's listed names.
import { serviceList } from '../../common/serviceSettings';
import { isSpecialUser } from '../../common/specialUsers';

/** The installation's list of user names, as the page got it at document start. */
export const SPECIAL_USER_NAMES: readonly string[] = serviceList('SPECIAL_USER_NAMES');

/** Whether `userName` (as stored, any case) contains a listed name. */
export const showsTextTab = (userName: unknown, allowList: readonly string[]): boolean =>
  isSpecialUser(userName, allowList);
