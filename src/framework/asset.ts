// Local files as addresses a page can load (images, media), served by the asset protocol
// within its scope.

const ASSET_ORIGIN = 'vtlasset://localhost/';

/** The page-loadable address of the local file `path`. */
export function convertFileSrc(path: string): string {
  return ASSET_ORIGIN + encodeURIComponent(path);
}
