import { useEffect, useRef, useState } from 'react';
import { Toggle } from '../../common/controls';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import type { Settings } from '../../common/settings';
import {
  applyHotkeySwitch,
  changeShortcut,
  readGeneralSettings,
  setLaunchAtLogin,
} from '../lib/general';
import { saveSettings } from '../lib/settingsRecord';
import { BusySpinner } from './BusySpinner';
import { ShortcutRecorder } from './ShortcutRecorder';
import './views.css';

/** Launch at login, the global shortcut and the automatic start of file-manager actions. */
export function General() {
  const [record, setRecord] = useState<Settings>();
  // Handlers that finish after an await build on what the view shows by then.
  const latest = useRef<Settings>(undefined);
  // Only the last flip of the launch switch decides what is saved.
  const launchFlips = useRef(0);
  const show = (next: Settings): void => {
    latest.current = next;
    setRecord(next);
  };

  useEffect(() => {
    let live = true;
    readGeneralSettings().then(
      (read) => {
        if (live) show(read);
      },
      (failure: unknown) => error(`Error reading settings: ${getErrorMessage(failure)}`),
    );
    return () => {
      live = false;
    };
  }, []);

  if (record === undefined) return <BusySpinner />;

  /** Shows and saves a change to the record as the view holds it now. */
  const change = (fields: Partial<Settings>): void => {
    show({ ...(latest.current ?? record), ...fields });
    saveSettings(fields);
  };

  const onLaunchChange = async (enabled: boolean): Promise<void> => {
    // The switch shows the choice at once; only a change the desktop took is saved.
    show({ ...(latest.current ?? record), launchOnStartup: enabled });
    const flip = ++launchFlips.current;
    try {
      await setLaunchAtLogin(enabled);
    } catch (failure) {
      error(`Error changing launch at login: ${getErrorMessage(failure)}`);
      return;
    }
    if (flip === launchFlips.current) change({ launchOnStartup: enabled, autoLaunchToggled: true });
  };

  const onHotkeySwitch = (enabled: boolean): void => {
    change({ enableHotkey: enabled });
    void applyHotkeySwitch(enabled, (latest.current ?? record).hotkey);
  };

  const onShortcut = async (hotkey: string): Promise<void> => {
    await changeShortcut(hotkey, (latest.current ?? record).hotkey);
    change({ hotkey });
  };

  return (
    <div className="section">
      <div className="section-body">
        <div className="section-item" data-setting="launch">
          <span className="label">Launch Vantorel on Startup</span>
          <Toggle value={record.launchOnStartup} onchange={onLaunchChange} />
        </div>
        <div className="settings-hotkey">
          <div className="section-item" data-setting="hotkey">
            <span className="label">Global Hotkey</span>
            <Toggle value={record.enableHotkey} onchange={onHotkeySwitch} />
          </div>
          <div className="settings-slide" data-open={record.enableHotkey ? '' : undefined}>
            <div className="settings-slide-inner">
              <ShortcutRecorder hotkey={record.hotkey} onRecorded={onShortcut} />
            </div>
          </div>
        </div>
        <div className="section-item" data-setting="auto-start">
          <span className="label">Immediately run Right Click Actions with last settings</span>
          <Toggle
            value={record.enableAutoStart}
            onchange={(enabled) => change({ enableAutoStart: enabled })}
          />
        </div>
      </div>
    </div>
  );
}
