import { useEffect, useState } from 'react';
import { CustomWindow } from '../common/CustomWindow';
import { cn } from '../common/cn';
import { Icon, type IconName } from '../common/icons';
import { useSubscriptions } from '../common/useSubscriptions';
import { SET_TAB_EVENT } from '../common/windows';
import { commands, currentLabel, listen } from '../framework';
import { About } from './views/About';
import { General } from './views/General';
import { Misc } from './views/Misc';

interface SettingsTab {
  readonly label: string;
  readonly icon: IconName;
}

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { label: 'General', icon: 'settings' },
  { label: 'About', icon: 'note' },
  { label: 'Misc', icon: 'actions' },
];

/** The tab named by the page address's `tab`, else General; any text counts. */
export function initialTab(search: string): string {
  return new URLSearchParams(search).get('tab') ?? 'General';
}

/** The settings window: its tabs and the view of the shown one. */
export function Settings() {
  const [tab, setTab] = useState(() => initialTab(window.location.search));

  useSubscriptions((subscriptions) => {
    subscriptions.add(
      listen<unknown>(SET_TAB_EVENT, ({ payload }) => {
        if (typeof payload === 'string') setTab(payload);
      }),
    );
  }, []);

  // The whole window moves with the pointer, not just its header.
  useEffect(() => {
    commands.makeMovableByBackground(currentLabel()).catch(() => undefined);
  }, []);

  return (
    <CustomWindow title="Settings">
      <div className="flex h-full flex-col">
        <div className="flex justify-center pt-1 pb-3">
          <div className="tabs" role="tablist">
            {SETTINGS_TABS.map((entry) => (
              <button
                key={entry.label}
                type="button"
                role="tab"
                className={cn('tab', entry.label !== tab && 'opacity-50')}
                aria-selected={entry.label === tab}
                data-tab={entry.label}
                onClick={() => setTab(entry.label)}
              >
                <Icon name={entry.icon} class="tab-icon" />
                <span className="tab-name">
                  <span>{entry.label}</span>
                </span>
              </button>
            ))}
          </div>
        </div>
        <div className="settings-rule" />
        <div className="settings-content" data-settings-content="">
          <TabView key={tab} tab={tab} />
        </div>
      </div>
    </CustomWindow>
  );
}

/** A view made anew each time its tab is shown, so it reads its state again. */
function TabView({ tab }: { tab: string }) {
  switch (tab) {
    case 'General':
      return <General />;
    case 'About':
      return <About minimal />;
    case 'Misc':
      return <Misc />;
    default:
      return null;
  }
}
