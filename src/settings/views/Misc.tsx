import { useEffect, useState } from 'react';
import { dialog } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import type { Settings } from '../../common/settings';
import { getTempDir } from '../../common/tempFiles';
import { readSettings, saveSettings } from '../lib/settingsRecord';
import { BusySpinner } from './BusySpinner';
import './views.css';

/** The folder for temporary files. */
export function Misc() {
  const [record, setRecord] = useState<Settings>();

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const read = await readSettings();
        // An unset folder shows where temporary files go meanwhile.
        const shown = read.tempFolder === '' ? { ...read, tempFolder: await getTempDir() } : read;
        if (live) setRecord(shown);
      } catch (failure) {
        error(`Error reading settings: ${getErrorMessage(failure)}`);
      }
    })();
    return () => {
      live = false;
    };
  }, []);

  if (record === undefined) return <BusySpinner />;

  const browse = async (): Promise<void> => {
    let chosen: string | null;
    try {
      chosen = await dialog.open({ directory: true, multiple: false });
    } catch (failure) {
      error(`Error choosing temporary folder: ${getErrorMessage(failure)}`);
      return;
    }
    if (chosen === null) return;
    setRecord({ ...record, tempFolder: chosen });
    saveSettings({ tempFolder: chosen });
  };

  return (
    <div className="section">
      <div className="section-body">
        <div className="section-item gap-4">
          <span className="label">Temporary Folder</span>
          <div className="flex min-w-0 flex-1 items-center gap-2">
            <input
              type="text"
              readOnly
              className="settings-input min-w-0 flex-1"
              value={record.tempFolder}
              title={record.tempFolder}
              data-temp-folder=""
            />
            <button type="button" className="settings-button" onClick={() => void browse()}>
              Browse
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
