import { mountPage } from '../common/mountPage';
import { startErrorReporting } from '../common/errorReporting';
import { startPageAnalytics } from '../common/pageAnalytics';
import { ensureHasOwn, startPage } from '../common/startPage';
import { App } from './App';
import './style.css';

ensureHasOwn();
startErrorReporting();
// The end-to-end tests reach the engine through this; a window no WebDriver controls never loads it.
if (navigator.webdriver)
  void import('./testing/engineHarness').then((harness) => harness.installEngineHarness());
void startPage({
  mount: () => {
    mountPage(<App />);
    startPageAnalytics();
  },
});
