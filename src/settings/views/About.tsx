import { useEffect, useState } from 'react';
import { cn } from '../../common/cn';
import { hostName, openExternal } from '../../common/externalLinks';
import { Icon } from '../../common/icons';
import { serviceSetting } from '../../common/serviceSettings';
import { useAppVersion } from '../../common/useAppVersion';
import { pageUpdater } from '../lib/pageUpdater';
import {
  isPressable,
  pressUpdateButton,
  startChecker,
  UPDATE_LABELS,
  type UpdateButtonState,
  type UpdateService,
} from '../lib/updates';
import './views.css';

export interface AboutProps {
  /** The compact form; every window shows this one. */
  minimal?: boolean;
  /** The page's updater; tests give their own. */
  service?: UpdateService;
}

// Busy states that tell something rather than work at it.
const QUIET_STATES: ReadonlySet<UpdateButtonState> = new Set(['upToDate', 'noServer', 'elsewhere']);

/** The product, its version, its web site and the update button. */
export function About({ minimal = true, service = pageUpdater }: AboutProps) {
  const version = useAppVersion();
  const [state, setState] = useState<UpdateButtonState>(() =>
    service.hasUpdate() ? 'install' : 'check',
  );

  useEffect(() => {
    startChecker(service);
  }, [service]);

  const website = serviceSetting('PRODUCT_WEBSITE');
  const host = website === undefined ? undefined : hostName(website);
  const busy = !isPressable(state);

  return (
    <div className={cn('settings-about', minimal && 'settings-about-minimal')}>
      <img className="settings-about-logo" src="/logo.png" alt="" draggable={false} />
      <div className="flex flex-col items-center gap-1">
        <h1 className="text-xl font-semibold">Vantorel</h1>
        <p className="text-xs text-white/50" data-version="">
          {version === undefined ? '\u00a0' : `Version ${version}`}
        </p>
      </div>
      {website === undefined || host === undefined ? null : (
        <button type="button" className="settings-link" onClick={() => openExternal(website)}>
          {host}
        </button>
      )}
      <button
        type="button"
        className="settings-button settings-update"
        data-update-button=""
        disabled={busy}
        onClick={() => void pressUpdateButton(state, service, setState)}
      >
        <Icon
          name={state === 'upToDate' ? 'check' : 'refresh'}
          size={14}
          class={cn(busy && !QUIET_STATES.has(state) && 'animate-spin')}
        />
        <span>{UPDATE_LABELS[state]}</span>
      </button>
    </div>
  );
}
