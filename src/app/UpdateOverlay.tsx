import { useEffect, useState, type ReactNode } from 'react';
import { getErrorMessage } from '../common/errors';
import { error } from '../common/log';
import { useLive } from '../common/useLive';
import { process } from '../framework';
import { ProgressBar } from '../tools/kit/ProgressBar';
import {
  findOffer,
  installOffer,
  platformServices,
  setCheckLater,
  type PromptServices,
  type PromptUpdate,
} from './lib/updatePrompt';
// Loading the prompt loads the page's updater service, whose hourly check runs beside it.
import '../common/updater';

export interface UpdateOverlayProps {
  /** The updater and its neighbours; tests give their own. */
  services?: PromptServices;
  relaunch?: () => Promise<void>;
}

/**
 * The tool window's update prompt at its lower left corner: offers a newer version when the
 * window opens, installs it with the tool archives on "Install" and offers a restart.
 */
export function UpdateOverlay({
  services = platformServices,
  relaunch = process.relaunch,
}: UpdateOverlayProps) {
  const live = useLive();
  const [offer, setOffer] = useState<PromptUpdate | null>(null);
  const [showUpdate, setShowUpdate] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [restarting, setRestarting] = useState(false);
  const [progress, setProgress] = useState<number | undefined>(undefined);
  const [elsewhere, setElsewhere] = useState(false);

  useEffect(() => {
    void findOffer(services).then((found) => {
      if (!live.current || found === null) return;
      setOffer(found);
      setShowUpdate(true);
    });
  }, [services, live]);

  const later = () => {
    setShowUpdate(false);
    setProgress(undefined);
    setCheckLater(true);
  };

  const install = async () => {
    if (offer === null) return;
    setShowUpdate(false);
    setInstalling(true);
    const outcome = await installOffer(offer, services, (value) => {
      if (live.current) setProgress(value);
    });
    if (!live.current) return;
    setInstalling(false);
    if (outcome === 'elsewhere') {
      setProgress(undefined);
      setElsewhere(true);
    }
  };

  const restart = async () => {
    setRestarting(true);
    setCheckLater(false);
    try {
      await relaunch();
    } catch (failure) {
      error(`Error relaunching Vantorel: ${getErrorMessage(failure)}`);
      if (live.current) setRestarting(false);
    }
  };

  if (showUpdate) {
    return (
      <Panel state="offer">
        <p className="text-sm font-medium">Update available!</p>
        <div className="flex gap-2">
          <PanelButton primary onClick={() => void install()}>
            Install
          </PanelButton>
          <PanelButton onClick={later}>Later</PanelButton>
        </div>
      </Panel>
    );
  }
  if (installing) {
    return (
      <Panel state="installing">
        <div className="flex items-center gap-2">
          <ProgressBar progress={progress} />
          <span className="w-9 shrink-0 text-right text-xs text-white/80 tabular-nums">
            {progress === undefined ? '%' : `${progress}%`}
          </span>
        </div>
        <p className="text-sm">
          Installing update...
          <br />
          <small className="text-xs text-white/60">
            Please do not close this window until the installation is complete.
          </small>
        </p>
      </Panel>
    );
  }
  if (elsewhere) {
    return (
      <Panel state="elsewhere">
        <p className="text-sm">The update is being installed in another window.</p>
        <div className="flex gap-2">
          <PanelButton onClick={() => setElsewhere(false)}>OK</PanelButton>
        </div>
      </Panel>
    );
  }
  if (progress === 100) {
    return (
      <Panel state={restarting ? 'restarting' : 'installed'}>
        {restarting ? (
          <p className="text-sm">Restarting...</p>
        ) : (
          <>
            <p className="text-sm">
              Installation complete.
              <br />
              Please restart Vantorel to apply the updates.
            </p>
            <div className="flex gap-2">
              <PanelButton primary onClick={() => void restart()}>
                Restart
              </PanelButton>
              <PanelButton onClick={() => setProgress(undefined)}>Later</PanelButton>
            </div>
          </>
        )}
      </Panel>
    );
  }
  return null;
}

// Beside the tab column rather than over it, so the settings tab at its foot stays reachable.
function Panel({ state, children }: { state: string; children: ReactNode }) {
  return (
    <div
      className="absolute bottom-4 left-20 z-40 flex w-60 flex-col gap-3 rounded-lg border border-white/10 bg-neutral-900/90 p-3 shadow-md backdrop-blur-2xl"
      role="status"
      data-update-prompt={state}
    >
      {children}
    </div>
  );
}

function PanelButton({
  primary = false,
  onClick,
  children,
}: {
  primary?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={
        primary
          ? 'rounded-md bg-primary px-3 py-1 text-xs text-white hover:opacity-90'
          : 'rounded-md bg-white/10 px-3 py-1 text-xs text-white/80 hover:bg-white/15'
      }
      onClick={onClick}
    >
      {children}
    </button>
  );
}
