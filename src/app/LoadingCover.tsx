/** Covers the window until the first tool has said it is ready. */
export function LoadingCover() {
  return (
    <div className="loading-cover" data-loading="">
      <div className="spinner animate-spin" />
      <span className="text-sm text-white/80">Please wait...</span>
    </div>
  );
}
