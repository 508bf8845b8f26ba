/** "Version " alone until the version is known. */
export function VersionLine({ version }: { version: string | undefined }) {
  return <li className="tray-version">{`Version ${version ?? ''}`}</li>;
}
