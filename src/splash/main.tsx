import { mountPage } from '../common/mountPage';
import { startReleaseServices } from '../common/releaseServices';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Splash } from './Splash';

// No error reporting here: a start that keeps failing reaches us as a system report instead.
ensureHasOwn();
void startPage({
  mount: () => startReleaseServices(mountPage(<Splash />), { errorReporting: false }),
});
