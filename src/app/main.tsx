import { mountPage } from '../common/mountPage';
import { App } from './App';

mountPage(<App />);
