import { mountPage } from '../common/mountPage';
import { startReleaseServices } from '../common/releaseServices';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Settings } from './Settings';

ensureHasOwn();
void startPage({
  mount: () => startReleaseServices(mountPage(<Settings />), { errorReporting: true }),
});
