// Another window's view of a batch: one worker-pool command (plugin:fs|exists) after another,
// each one's latency kept, for as long as the batch runs.

/** Starts the calls in the page of window `label`, asking about `path`. */
export async function startCallProbe(app, label, path) {
  await app.execute(
    label,
    `window.__probe = { latencies: [], running: true };
     (async () => {
       while (window.__probe.running) {
         const started = performance.now();
         await window.__FW__.invoke('plugin:fs|exists', { path: arguments[0] });
         window.__probe.latencies.push(performance.now() - started);
         await new Promise((resolve) => setTimeout(resolve, 5));
       }
     })();
     return true;`,
    [path],
  );
}

/** Stops the calls in the page of window `label`; the milliseconds each one took. */
export function stopCallProbe(app, label) {
  return app.execute(label, 'window.__probe.running = false; return window.__probe.latencies;');
}
