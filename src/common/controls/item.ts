/** One option of a `Select` or `CustomSelect`. */
export interface Item<V> {
  label: string;
  /** What the option stands for; compared by identity with the bound value. */
  value: V;
  /** A second line under the label (`CustomSelect` only). */
  description?: string;
  disabled?: boolean;
}

/** The item whose value is the bound value itself (same number, text or record). */
export function findItem<V>(items: readonly Item<V>[], value: V | undefined): Item<V> | undefined {
  return items.find((item) => Object.is(item.value, value));
}
