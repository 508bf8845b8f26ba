import { mountPage } from '../common/mountPage';
import { startErrorReporting } from '../common/errorReporting';
import { startPageAnalytics } from '../common/pageAnalytics';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Settings } from './Settings';

ensureHasOwn();
startErrorReporting();
void startPage({
  mount: () => {
    mountPage(<Settings />);
    startPageAnalytics();
  },
});
