import { mountPage } from '../common/mountPage';
import { startReleaseServices } from '../common/releaseServices';
import { ensureHasOwn, startPage } from '../common/startPage';
import { App } from './App';
import './style.css';

ensureHasOwn();
// The end-to-end tests reach the engine through this; a window no WebDriver controls never loads it.
if (navigator.webdriver)
  void import('./testing/engineHarness').then((harness) => harness.installEngineHarness());
void startPage({
  mount: () => startReleaseServices(mountPage(<App />), { errorReporting: true }),
});
