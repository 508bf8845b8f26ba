// Output folders, unique names and putting results in place: what every file action uses.
export { folders, getOutputDir, joinOutput } from './outputFolders';
export {
  fillSlot,
  generateUniqueName,
  releaseReservation,
  reserveUniqueName,
  SLOT,
} from './uniqueName';
export { placeOutput } from './placeOutput';
export type { Placement, PlaceRequest } from './placeOutput';
