// Binds a tab's router to the page's events while the tab is shown: requests and
// announcements in, hand-overs out under the requested tool id.
import { FEATURE_READY_EVENT, type FilesPayload } from '../../common/featureFrame';
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { Subscriptions } from '../../common/subscriptions';
import { emit, listen } from '../../framework';
import {
  parseTransformRequest,
  reportUnknownTool,
  type TransformRequest,
} from '../../tools/requests';
import type { TabRouter } from './tabRouting';
import type { RoutingEvent } from './tools';

export interface RoutingBinding {
  readonly routingEvent: RoutingEvent;
  readonly logsRequests: boolean;
}

export class TabRoutingSession {
  private readonly subscriptions = new Subscriptions();

  /** Listens at once; `changed` runs after every request, when the tool shown may differ. */
  constructor(
    private readonly router: TabRouter,
    private readonly binding: RoutingBinding,
    private readonly changed: () => void,
  ) {
    this.subscriptions.add(
      listen<unknown>(binding.routingEvent, ({ payload }) => this.take(payload)),
    );
    this.subscriptions.add(
      listen(FEATURE_READY_EVENT, () => this.handOver(this.router.featureReady())),
    );
  }

  /** Stops listening; requests still waiting go with the tab. */
  close(): void {
    this.subscriptions.close();
  }

  private take(payload: unknown): void {
    const request = parseTransformRequest(payload);
    if (request === undefined) return;
    if (request === null) {
      this.handOver(this.router.unknown());
    } else {
      if (this.binding.logsRequests) info(`transform-media ${request.action}`);
      if (!this.router.knows(request.action)) reportUnknownTool(request.action);
      this.handOver(this.router.request(request));
    }
    this.changed();
  }

  private handOver(requests: readonly TransformRequest[]): void {
    for (const { action, files } of requests) {
      const payload: FilesPayload = { files: [...files] };
      emit(action, payload).catch((failure: unknown) =>
        error(`Could not hand files to ${action}: ${getErrorMessage(failure)}`),
      );
    }
  }
}
