import { mountPage } from '../common/mountPage';
import { startErrorReporting } from '../common/errorReporting';
import { startPageAnalytics } from '../common/pageAnalytics';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Onboarding } from './Onboarding';

ensureHasOwn();
startErrorReporting();
void startPage({
  mount: () => {
    mountPage(<Onboarding />);
    startPageAnalytics();
  },
});
