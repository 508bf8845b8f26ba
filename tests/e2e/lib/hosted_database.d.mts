// Types of the hosted-database fake for the page tests that import it.
export interface RecordedRequest {
  method: string;
  path: string;
  query: string;
  headers: Record<string, string | undefined>;
  body: Buffer;
}

export class HostedDatabaseFake {
  static start(key: string): Promise<HostedDatabaseFake>;
  origin: string;
  requests: RecordedRequest[];
  feedback: Record<string, unknown>[];
  reports: Map<string, Record<string, unknown>>;
  failNext(match: (request: RecordedRequest) => boolean, status: number, message: string): void;
  received(method: string, prefix: string): RecordedRequest[];
  object(path: string): Buffer | undefined;
  stop(): Promise<void>;
}
