import { useCallback, useState } from 'react';
import { Feature } from '../common/Feature';
import { Icon } from '../common/icons';
import type { ToolPanelProps } from './panel';

interface Received {
  readonly path: string;
  /** Came through a Finder request rather than a drop. */
  readonly routed: boolean;
}

/** Stands in for a tool whose panel comes later: it shows what the tool has received. */
export default function PlaceholderPanel({ tool, action }: ToolPanelProps) {
  const [files, setFiles] = useState<readonly Received[]>([]);
  const receive = useCallback((paths: string[], autoStart?: boolean) => {
    setFiles((listed) => {
      const known = new Set(listed.map((file) => file.path));
      const added = [...new Set(paths)].filter((path) => !known.has(path));
      return [...listed, ...added.map((path) => ({ path, routed: autoStart === true }))];
    });
  }, []);

  return (
    <Feature name={tool.id} actions={tool.presets} onFiles={tool.takesFiles ? receive : undefined}>
      <div className="view-pane tool-placeholder">
        {tool.takesFiles ? <ReceivedFiles files={files} /> : null}
        <div className="preference-pane">
          <h2 className="text-base font-semibold">{tool.title}</h2>
          {tool.presets === undefined || action === tool.id ? null : (
            <ul className="preference-list">
              <li>
                <span>Preset</span>
                <span className="tag px-2 py-0.5 text-xs" data-preset={action}>
                  {action}
                </span>
              </li>
            </ul>
          )}
        </div>
      </div>
    </Feature>
  );
}

function ReceivedFiles({ files }: { files: readonly Received[] }) {
  if (files.length === 0) {
    return (
      <div className="file-list items-center justify-center gap-3 text-white/50">
        <Icon name="image-stack" size={96} />
        <span className="text-sm">Drag & Drop files here to add them.</span>
      </div>
    );
  }
  return (
    <div className="file-list">
      <ul>
        {files.map((file) => (
          <li key={file.path} className="text-sm" data-intake={file.routed ? 'routed' : 'dropped'}>
            <span className="truncate" title={file.path}>
              {file.path}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}
