// The worker that reads drawings off the page's thread: a drawing that takes long to parse
// holds up this worker, which the page ends at its time limit, never the window.
import { svgWork, type SvgTask } from './svgWork';

self.onmessage = (event: MessageEvent<{ task: SvgTask; text: string }>) => {
  self.postMessage(svgWork(event.data.task, event.data.text));
};
