// Output folders, unique names and the finishing step: what every file action uses.
export { folders, getOutputDir, joinOutput } from './folders';
export {
  fillSlot,
  generateUniqueName,
  holdOutput,
  placeUnique,
  releaseHeld,
  SLOT,
} from './uniqueName';
export { finishOutput } from './finish';
export type { Destination, FinishLines, FinishRequest, Finished } from './finish';
export { jobTempFile, newJobId, removeJobFiles } from './jobFiles';
