export function MenuSeparator() {
  return <li role="separator" className="tray-separator" />;
}
