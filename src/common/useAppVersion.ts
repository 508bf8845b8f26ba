import { useEffect, useState } from 'react';
import { app } from '../framework';

/** The program's version once the framework has answered; undefined until then or on failure. */
export function useAppVersion(): string | undefined {
  const [version, setVersion] = useState<string>();
  useEffect(() => {
    let live = true;
    app.getVersion().then(
      (value) => {
        if (live) setVersion(value);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
