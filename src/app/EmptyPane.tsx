/** A tab pane with nothing in it yet. */
export function EmptyPane({ name }: { name: string }) {
  return <div className="size-full" data-pane={name} />;
}
