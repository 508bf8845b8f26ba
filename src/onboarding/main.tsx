import { mountPage } from '../common/mountPage';
import { startReleaseServices } from '../common/releaseServices';
import { ensureHasOwn, startPage } from '../common/startPage';
import { Onboarding } from './Onboarding';

ensureHasOwn();
void startPage({
  mount: () => startReleaseServices(mountPage(<Onboarding />), { errorReporting: true }),
});
