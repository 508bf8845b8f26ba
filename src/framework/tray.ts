// Tray icons made by pages. The program's tray icon is native; this desktop offers pages none,
// so every call rejects with "not supported on this platform: " and the command.
import { invoke } from './core';

export interface TrayIconOptions {
  id?: string;
  tooltip?: string;
  title?: string;
}

export class TrayIcon {
  private constructor(
    readonly rid: number,
    readonly id: string,
  ) {}

  /** Rejects on this desktop. */
  static async new(options: TrayIconOptions = {}): Promise<TrayIcon> {
    const [rid, id] = await invoke<[number, string]>('plugin:tray|new', { options });
    return new TrayIcon(rid, id);
  }

  /** Rejects on this desktop. */
  static async getById(id: string): Promise<TrayIcon | null> {
    const rid = await invoke<number | null>('plugin:tray|get_by_id', { id });
    return rid === null ? null : new TrayIcon(rid, id);
  }

  /** Rejects on this desktop. */
  static async removeById(id: string): Promise<void> {
    await invoke('plugin:tray|remove_by_id', { id });
  }

  async setTooltip(tooltip: string | null): Promise<void> {
    await invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
  }

  async setTitle(title: string | null): Promise<void> {
    await invoke('plugin:tray|set_title', { rid: this.rid, title });
  }

  async setVisible(visible: boolean): Promise<void> {
    await invoke('plugin:tray|set_visible', { rid: this.rid, visible });
  }
}
