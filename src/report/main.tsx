import { mountPage } from '../common/mountPage';
import { startErrorReporting } from '../common/errorReporting';
import { ensureHasOwn } from '../common/startPage';
import { telemetry } from '../common/telemetry';
import '../common/styles/base.css';
import { Report } from './Report';

// The report form must work when the store is what broke, so this page never loads it.
ensureHasOwn();
startErrorReporting();
telemetry.setUpWithoutStore();
mountPage(<Report />);
