import { useEffect, type DependencyList } from 'react';
import { Subscriptions } from './subscriptions';

/**
 * Runs `subscribe` while the component is mounted (again when `deps` change); every listener
 * it adds is removed when the component goes, also one whose registration completes later.
 */
export function useSubscriptions(
  subscribe: (subscriptions: Subscriptions) => void,
  deps: DependencyList,
): void {
  useEffect(() => {
    const subscriptions = new Subscriptions();
    subscribe(subscriptions);
    return () => subscriptions.close();
  }, deps);
}
