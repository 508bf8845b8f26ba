import { useState } from 'react';
import { openVantorel } from './lib/openVantorel';
import { openGeneralSettings } from './lib/generalSettings';
import { trayMenu } from './menu';
import { QUIT_READY, quitApplication, type QuitEntry } from './quit';
import { TrayMenu } from './TrayMenu';
import { useAppVersion } from '../common/useAppVersion';
import { useFitWindow } from './useFitWindow';

/** What the user sees of the tray panel; the configured window is wider, for placement. */
const MENU_WIDTH = 250;

export function Tray() {
  const [quitEntry, setQuitEntry] = useState<QuitEntry>(QUIT_READY);
  const version = useAppVersion();
  const container = useFitWindow(MENU_WIDTH);
  const items = trayMenu(quitEntry, {
    open: () => void openVantorel(),
    settings: openGeneralSettings,
    quit: () => void quitApplication(setQuitEntry),
  });
  return <TrayMenu items={items} version={version} containerRef={container} />;
}
