import { useEffect, useMemo, useState } from 'react';
import { Report } from '../../report/Report';
import { FEATURE_READY_EVENT } from '../../common/featureFrame';
import { emit } from '../../framework';
import { About } from '../../settings/views/About';
import { General } from '../../settings/views/General';
import { Misc } from '../../settings/views/Misc';
import { Navigation } from '../Navigation';
import { Feedback } from './Feedback';
import { DEFAULT_CHOICE, settingsMenu } from './menu';
import './pane.css';

/** The tool window's settings tab: its menu and the view of the chosen item. */
export function Settings() {
  const [selectedAction, setSelectedAction] = useState(DEFAULT_CHOICE);
  const menu = useMemo(() => settingsMenu(), []);

  // A window that opens on this tab has no tool to wait for: nothing must keep it covered.
  useEffect(() => {
    emit(FEATURE_READY_EVENT).catch(() => undefined);
  }, []);

  return (
    <div className="tool-tab" data-pane="settings">
      <Navigation value={selectedAction} menu={menu} onChange={setSelectedAction} />
      <div className="settings-pane-area" data-choice={selectedAction}>
        <ChosenView key={selectedAction} choice={selectedAction} />
      </div>
    </div>
  );
}

/** Made anew on every choice: forms start empty and settings are read again. */
function ChosenView({ choice }: { choice: string }) {
  switch (choice) {
    case 'general':
      return <General />;
    case 'about':
      return <About minimal />;
    case 'misc':
      return <Misc />;
    case 'feedback':
      return <Feedback />;
    case 'report-bug':
      return <Report autoClose={false} />;
    default:
      return null;
  }
}
