import { mountPage } from '../common/mountPage';
import { startErrorReporting } from '../common/errorReporting';
import { startPageAnalytics } from '../common/pageAnalytics';
import { ensureHasOwn, startPage } from '../common/startPage';
import { App } from './App';
import './style.css';

ensureHasOwn();
startErrorReporting();
void startPage({
  mount: () => {
    mountPage(<App />);
    startPageAnalytics();
  },
});
