// Start-up: from exec until the tray page has finished loading and until the setup hook is
// done, beside the time the minimal WebKitGTK program needs to load its one page.
// Usage: node bench/startup.mjs PROGRAM MINIMAL [RUNS]

import { Profile } from '../tests/e2e/lib/program.mjs';
import { fixed, launch, median, stop, stopLeftovers } from './launch.mjs';

const [program, minimal, runsText = '10'] = process.argv.slice(2);
const runs = Number(runsText);

const samples = { trayLoaded: [], setupComplete: [], minimalLoaded: [] };

async function once(command, marks) {
  const profile = new Profile('bench-startup');
  try {
    const { child, times } = await launch(command, [], { env: profile.env(), marks });
    await stop(child);
    return times;
  } finally {
    await stopLeftovers(profile);
    profile.remove();
  }
}

for (let run = 1; run <= runs; run++) {
  // Alternating keeps slow phases of the machine from landing on one program only.
  const ours = await once(program, {
    trayLoaded: /\[DEBUG\] window `tray` finished loading vtl:\/\/localhost\/tray\.html$/,
    setupComplete: /\[INFO\] Vantorel setup complete$/,
  });
  const theirs = await once(minimal, { minimalLoaded: /^minimal: load finished / });
  samples.trayLoaded.push(ours.trayLoaded);
  samples.setupComplete.push(ours.setupComplete);
  samples.minimalLoaded.push(theirs.minimalLoaded);
  console.log(
    `run ${String(run).padStart(2)}: Vantorel setup complete ${fixed(ours.setupComplete)} ms, ` +
      `tray loaded ${fixed(ours.trayLoaded)} ms; minimal loaded ${fixed(theirs.minimalLoaded)} ms`,
  );
}

const tray = median(samples.trayLoaded);
const setup = median(samples.setupComplete);
const bare = median(samples.minimalLoaded);
const range = (values) => `${fixed(Math.min(...values))}-${fixed(Math.max(...values))}`;
console.log(`median of ${runs} runs, exec to:`);
console.log(`  Vantorel "setup complete"   ${fixed(setup)} ms (${range(samples.setupComplete)})`);
console.log(`  Vantorel tray page loaded   ${fixed(tray)} ms (${range(samples.trayLoaded)})`);
console.log(`  minimal page loaded         ${fixed(bare)} ms (${range(samples.minimalLoaded)})`);
console.log(`  ratio tray loaded / minimal ${fixed(tray / bare, 2)}`);
console.log(
  `RESULT startup_runs=${runs} setup_complete_ms=${fixed(setup)} tray_loaded_ms=${fixed(tray)} ` +
    `minimal_loaded_ms=${fixed(bare)} ratio=${fixed(tray / bare, 2)}`,
);
