// Output folders, unique names and putting results in place: what every file action uses.
export { folders, getOutputDir, joinOutput } from './folders';
export {
  fillSlot,
  generateUniqueName,
  releaseReservation,
  reserveUniqueName,
  SLOT,
} from './uniqueName';
export { placeOutput } from './finish';
export type { Placement, PlaceRequest } from './finish';
