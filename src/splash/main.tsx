import { mountPage } from '../common/mountPage';
import { startPageAnalytics } from '../common/pageAnalytics';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Splash } from './Splash';

// No error reporting here: a start that keeps failing reaches us as a system report instead.
ensureHasOwn();
void startPage({
  mount: () => {
    mountPage(<Splash />);
    startPageAnalytics();
  },
});
