import { useCallback, useEffect, useState } from 'react';
import { CustomWindow } from '../common/CustomWindow';
import { FEATURE_READY_EVENT } from '../common/featureFrame';
import { getCurrentWindow, listen } from '../framework';
import { DropOverlay } from './DropOverlay';
import { LoadingCover } from './LoadingCover';
import { TabColumn } from './TabColumn';
import { TabPane } from './TabPane';
import { UpdateOverlay } from './UpdateOverlay';
import { startToolWindow } from './lib/appStart';
import { dropFormats } from './lib/formats';
import { addressForTab, readLaunchParams } from '../tools/toolWindowAddress';
import { showsTextTab, SPECIAL_USER_NAMES } from './lib/textTab';
import { useSubscriptions } from '../common/useSubscriptions';

interface Selection {
  readonly tab: string;
  /** The address's tool, for the tab shown first only. */
  readonly initialAction?: string;
}

/** The tool window: the tab column, the selected tab's pane, and the covers over them. */
export function App() {
  const [selection, setSelection] = useState<Selection>(() => {
    const launch = readLaunchParams(window.location.search);
    return {
      tab: launch.media,
      ...(launch.action === undefined ? {} : { initialAction: launch.action }),
    };
  });
  const [loading, setLoading] = useState(true);
  const [dragging, setDragging] = useState(false);
  const [formats, setFormats] = useState<readonly string[]>([]);
  const [userName, setUserName] = useState<unknown>(undefined);

  // Selecting the tab already shown keeps its tool as it is.
  const selectTab = useCallback(
    (tab: string) => setSelection((current) => (current.tab === tab ? current : { tab })),
    [],
  );

  useSubscriptions(
    (subscriptions) => {
      subscriptions.add(
        listen<unknown>('activate', ({ payload }) => {
          if (typeof payload === 'string') selectTab(payload);
        }),
      );
      subscriptions.add(listen(FEATURE_READY_EVENT, () => setLoading(false)));
      subscriptions.add(
        getCurrentWindow().onDragDropEvent(({ payload }) => {
          if (payload.type === 'enter') setDragging(true);
          else if (payload.type === 'leave' || payload.type === 'drop') setDragging(false);
        }),
      );
    },
    [selectTab],
  );

  useEffect(() => {
    let live = true;
    void startToolWindow().then((name) => {
      if (live) setUserName(name);
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    setFormats((previous) => dropFormats(selection.tab, previous));
    rewriteAddress(selection.tab);
  }, [selection.tab]);

  const withText = showsTextTab(userName, SPECIAL_USER_NAMES);
  return (
    <CustomWindow title="Vantorel">
      <div className="tool-window" style={loading ? { visibility: 'hidden' } : undefined}>
        <TabColumn selected={selection.tab} withText={withText} onSelect={selectTab} />
        <div className="tool-window-pane">
          <TabPane
            key={selection.tab}
            tab={selection.tab}
            initialAction={selection.initialAction}
            withText={withText}
          />
        </div>
      </div>
      {loading ? <LoadingCover /> : null}
      <UpdateOverlay />
      {dragging ? <DropOverlay formats={formats} /> : null}
    </CustomWindow>
  );
}

/** Keeps the address naming the shown tab, without adding a history entry. */
function rewriteAddress(tab: string): void {
  try {
    window.history.replaceState(window.history.state, '', addressForTab(window.location, tab));
  } catch {
    // A refused rewrite leaves the old address; the window works on regardless.
  }
}
