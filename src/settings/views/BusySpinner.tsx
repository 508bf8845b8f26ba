/** Shown while a view reads what it shows. */
export function BusySpinner() {
  return (
    <div className="flex-center w-full py-10" role="status" aria-label="Loading">
      <span className="settings-spinner animate-spin" />
    </div>
  );
}
