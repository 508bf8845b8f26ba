// Release builds report usage and errors to the remote services; development builds do not.

/** True in a release build (the bundler's production mode). */
export function isRelease(): boolean {
  return import.meta.env.PROD === true;
}
