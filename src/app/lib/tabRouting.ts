// How a tab hands Finder requests to its tools: a tool receives files only once its frame has
// announced that it listens, and every request reaches at most one tool, once.
import type { IntakeId, ToolId } from '../../tools/panel';
import type { TransformRequest } from '../../tools/requests';

/** Which tool frame shows an id (presets share their tool's frame); undefined for none. */
export type FrameResolver = (id: IntakeId) => ToolId | undefined;

/** What the tab draws: the tool id shown, and the mount that shows it. */
export interface TabView {
  readonly tool: IntakeId;
  /**
   * Counts the tool mounts. A new value means a fresh tool instance, even when the same tool
   * comes back, so the tab never waits for an announcement from a tool that stayed mounted.
   */
  readonly mount: number;
}

export class TabRouter {
  private current: TabView;
  /** The shown tool's frame has been mounted, so an announcement can come from it. */
  private mounted = false;
  /** The mounted frame has announced `feature-ready`. */
  private ready = false;
  private waiting: TransformRequest[] = [];

  /** An `initialTool` that names no tool of the tab starts the tab at `defaultTool`. */
  constructor(
    initialTool: IntakeId | undefined,
    private readonly frameOf: FrameResolver,
    private readonly defaultTool: ToolId,
  ) {
    const known = initialTool !== undefined && frameOf(initialTool) !== undefined;
    this.current = { tool: known ? initialTool : defaultTool, mount: 0 };
  }

  /** Whether `id` names a tool of the tab (its own id or a preset). */
  knows(id: IntakeId): boolean {
    return this.frameOf(id) !== undefined;
  }

  get view(): TabView {
    return this.current;
  }

  /**
   * A request arrives; answers the requests to hand over now. A request for no tool of the tab
   * goes to no tool: the tab shows its default tool instead, so the window stays usable.
   */
  request(request: TransformRequest): TransformRequest[] {
    if (!this.knows(request.action)) return this.unknown();
    if (this.showsFrameOf(request.action)) {
      this.show(request.action);
      if (this.ready) return [request];
      this.waiting.push(request);
      return [];
    }
    // Requests still waiting were for the tool that is now going away: nobody will hear them.
    this.switchTo(request.action);
    this.waiting = [request];
    return [];
  }

  /** A request named no tool at all: the tab shows its default tool, and nothing is handed. */
  unknown(): TransformRequest[] {
    this.choose(this.defaultTool);
    return [];
  }

  /** The user picks a tool in the menu. */
  choose(id: IntakeId): void {
    if (this.showsFrameOf(id)) {
      this.show(id);
      return;
    }
    this.switchTo(id);
    this.waiting = [];
  }

  /** The tool of mount `mount` is on screen; its frame listens from now on. */
  toolMounted(mount: number): void {
    if (mount === this.current.mount && this.frameOf(this.current.tool) !== undefined) {
      this.mounted = true;
    }
  }

  /**
   * A frame announced `feature-ready`; answers the requests to hand over now. An announcement
   * before the shown tool has mounted comes from a tool already gone and is ignored.
   */
  featureReady(): TransformRequest[] {
    if (!this.mounted) return [];
    this.ready = true;
    const handOver = this.waiting;
    this.waiting = [];
    return handOver;
  }

  private showsFrameOf(id: IntakeId): boolean {
    const frame = this.frameOf(id);
    return frame !== undefined && frame === this.frameOf(this.current.tool);
  }

  private show(tool: IntakeId): void {
    if (tool !== this.current.tool) this.current = { ...this.current, tool };
  }

  private switchTo(tool: IntakeId): void {
    this.current = { tool, mount: this.current.mount + 1 };
    this.mounted = false;
    this.ready = false;
  }
}
