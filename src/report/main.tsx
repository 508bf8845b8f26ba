import { CustomWindow } from '../common/CustomWindow';
import { Report } from './Report';
import { mountPage } from '../common/mountPage';
import { ensureHasOwn } from '../common/startPage';
import { telemetry } from '../common/telemetry';

// The report form must work when the store is what broke, so this page never loads it. It
// starts no error reporting either: a report is the way its failures reach us.
ensureHasOwn();
telemetry.setUpWithoutStore();
mountPage(
  <CustomWindow title="Bug Report">
    <div className="h-full overflow-y-auto px-6 pt-2 pb-6">
      <Report autoClose />
    </div>
  </CustomWindow>,
);
