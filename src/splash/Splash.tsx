import { useEffect, useMemo, useState } from 'react';
import { CustomWindow } from '../common/CustomWindow';
import { Icon } from '../common/icons';
import { getErrorMessage } from '../common/errors';
import { error } from '../common/log';
import { useAppVersion } from '../common/useAppVersion';
import { getCurrentWindow, process } from '../framework';
import { sendSystemReport } from '../report/lib';
import { Watchdog, type SplashView } from './watchdog';
import './splash.css';

/** The window that shows while the program starts, with its watchdog. */
export function Splash() {
  const version = useAppVersion();
  const [view, setView] = useState<SplashView>('initializing');
  const watchdog = useMemo(() => {
    const window = getCurrentWindow();
    return new Watchdog({
      storage: localStorage,
      setSize: (size) => window.setSize(size),
      setAlwaysOnTop: (onTop) => window.setAlwaysOnTop(onTop),
      hide: () => window.hide(),
      relaunch: () => process.relaunch(),
      exit: (code) => process.exit(code),
      sendSystemReport,
      show: setView,
    });
  }, []);

  useEffect(() => {
    getCurrentWindow()
      .show()
      .catch((failure: unknown) => error(`Error showing splash: ${getErrorMessage(failure)}`));
    watchdog.start();
    return () => watchdog.stop();
  }, [watchdog]);

  return (
    <CustomWindow>
      <div className="splash">
        <img className="splash-logo" src="/logo.png" alt="" draggable={false} />
        <div className="flex flex-col items-center">
          <h1 className="splash-name">Vantorel</h1>
          <p className="splash-version">{version === undefined ? '\u00a0' : `v${version}`}</p>
        </div>
        <div className="splash-status" data-splash-view={view}>
          {view === 'terminate' ? (
            <>
              <p className="splash-warning">Vantorel failed to start.</p>
              <button type="button" className="splash-button" onClick={() => void watchdog.exit()}>
                Exit
              </button>
            </>
          ) : (
            <>
              <div className="flex items-center gap-2 text-xs text-white/60">
                <Icon name="loader" size={14} class="animate-spin" />
                <span>Initializing...</span>
              </div>
              {view === 'relaunch' ? (
                <>
                  <p className="splash-warning">
                    Vantorel’s taking longer than expected.
                    <br />
                    Try relaunching to continue.
                  </p>
                  <button
                    type="button"
                    className="splash-button"
                    onClick={() => void watchdog.relaunch()}
                  >
                    Relaunch
                  </button>
                </>
              ) : null}
              {view === 'relaunching' ? (
                <p className="splash-warning">Relaunching Vantorel...</p>
              ) : null}
            </>
          )}
        </div>
      </div>
    </CustomWindow>
  );
}
