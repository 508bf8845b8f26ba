// The settings pane's side menu.
import { openExternal } from '../../common/externalLinks';
import { serviceSetting } from '../../common/serviceSettings';
import type { Menu, MenuItem } from '../lib/menu';

/** The choice the pane starts on. */
export const DEFAULT_CHOICE = 'general';

/**
 * The two groups. "Join Telegram" only opens the community chat and changes no choice; an
 * installation without a chat link shows no such item.
 */
export function settingsMenu(chatLink = serviceSetting('COMMUNITY_CHAT_URL')): Menu {
  const contact: MenuItem[] = [
    { icon: 'message', title: 'Send Feedback', value: 'feedback' },
    { icon: 'bug', title: 'Report Bug', value: 'report-bug' },
  ];
  if (chatLink !== undefined) {
    contact.push({
      icon: 'telegram',
      title: 'Join Telegram',
      value: 'join-telegram',
      action: () => openExternal(chatLink),
    });
  }
  return new Map([
    [
      'Settings',
      [
        { icon: 'settings', title: 'General', value: 'general' },
        { icon: 'note', title: 'About', value: 'about' },
        { icon: 'actions', title: 'Miscellaneous', value: 'misc' },
      ],
    ],
    ['Contact Us', contact],
  ]);
}
