import { describe, expect, it } from 'vitest';

import { isIntakeId } from '../../tools/panel';
import type { TransformRequest } from '../../tools/requests';
import { TabRouter } from './tabRouting';
import { TAB_TOOLS } from './tools';

/**
 * One step of a scenario on the Image tab:
 * - a tool id: a request for it, with files named after the step;
 * - "mount": the tool now shown comes on screen;
 * - "ready": a frame announces feature-ready;
 * - "choose:<id>": the user picks a menu entry.
 */
type Step = string;

interface Outcome {
  /** Each hand-over as "<event> <files>", in order, with the step that caused it. */
  readonly handed: string[];
  readonly tool: string;
  readonly mounts: number;
}

/** A request naming no tool at all reaches the router as unknown. */
function request(router: TabRouter, action: string, files: string[]): TransformRequest[] {
  return isIntakeId(action) ? router.request({ action, files }) : router.unknown();
}

function run(initial: string, steps: readonly Step[]): Outcome {
  const router = new TabRouter(
    isIntakeId(initial) ? initial : undefined,
    (id) => TAB_TOOLS.image.toolFor(id)?.id,
    'image-convert',
  );
  const handed: string[] = [];
  const record = (at: number, requests: TransformRequest[]) =>
    requests.forEach(({ action, files }) => handed.push(`${at}: ${action} ${files.join(',')}`));
  steps.forEach((step, at) => {
    if (step === 'mount') router.toolMounted(router.view.mount);
    else if (step === 'ready') record(at, router.featureReady());
    else if (step.startsWith('choose:')) {
      const tool = TAB_TOOLS.image.toolFor(step.slice('choose:'.length));
      if (tool !== undefined) router.choose(tool.id);
    } else record(at, request(router, step, [`f${at}`]));
  });
  return { handed, tool: router.view.tool, mounts: router.view.mount };
}

describe('TabRouter', () => {
  it.each<[string, string, Step[], Outcome]>([
    [
      'request for the shown tool, ready: at once',
      'image-convert',
      ['mount', 'ready', 'image-convert'],
      { handed: ['2: image-convert f2'], tool: 'image-convert', mounts: 0 },
    ],
    [
      'request for the shown tool before it announced: at its announcement',
      'image-convert',
      ['mount', 'image-convert', 'ready'],
      { handed: ['2: image-convert f1'], tool: 'image-convert', mounts: 0 },
    ],
    [
      'request for another tool: switch, then at the new tool’s announcement',
      'image-convert',
      ['mount', 'ready', 'image-crop', 'mount', 'ready'],
      { handed: ['4: image-crop f2'], tool: 'image-crop', mounts: 1 },
    ],
    [
      'preset of the shown flip tool: at once, same mount, preset shown',
      'image-flip',
      ['mount', 'ready', 'image-flip-vertical'],
      { handed: ['2: image-flip-vertical f2'], tool: 'image-flip-vertical', mounts: 0 },
    ],
    [
      'another preset while a preset is shown: at once, same mount',
      'image-flip-horizontal',
      ['mount', 'ready', 'image-flip-vertical'],
      { handed: ['2: image-flip-vertical f2'], tool: 'image-flip-vertical', mounts: 0 },
    ],
    [
      'rotate preset while flip is shown: switch to the rotate tool',
      'image-flip',
      ['mount', 'ready', 'image-rotate-180', 'mount', 'ready'],
      { handed: ['4: image-rotate-180 f2'], tool: 'image-rotate-180', mounts: 1 },
    ],
    [
      'unknown id on the default tool: stays on it, its files go to no tool',
      'image-convert',
      ['mount', 'ready', 'image-whatever', 'mount', 'ready'],
      { handed: [], tool: 'image-convert', mounts: 0 },
    ],
    [
      'unknown id on another tool: back to the default tool, its files go to no tool',
      'image-crop',
      ['mount', 'ready', 'image-convert\u0000', 'mount', 'ready', 'image-convert'],
      { handed: ['5: image-convert f5'], tool: 'image-convert', mounts: 1 },
    ],
    [
      'unknown id while a request waits for its tool: the waiting request goes with it',
      'image-convert',
      ['image-crop', 'image-nosuchtool', 'mount', 'ready'],
      { handed: [], tool: 'image-convert', mounts: 2 },
    ],
    [
      'an inherited member name is no tool either',
      'image-convert',
      ['mount', 'ready', 'constructor', 'mount', 'ready'],
      { handed: [], tool: 'image-convert', mounts: 0 },
    ],
    [
      'exactly once, however often feature-ready repeats',
      'image-convert',
      ['mount', 'image-convert', 'ready', 'ready', 'ready'],
      { handed: ['2: image-convert f1'], tool: 'image-convert', mounts: 0 },
    ],
    [
      'announcement of the tool just left does not release the request early',
      'image-convert',
      ['mount', 'image-crop', 'ready', 'mount', 'ready'],
      { handed: ['4: image-crop f1'], tool: 'image-crop', mounts: 1 },
    ],
    [
      'two requests for one tool before it is ready: both, in order',
      'image-convert',
      ['image-optimize', 'image-optimize', 'mount', 'ready'],
      {
        handed: ['3: image-optimize f0', '3: image-optimize f1'],
        tool: 'image-optimize',
        mounts: 1,
      },
    ],
    [
      'requests for two tools before the first is ready: only the last tool gets files',
      'image-convert',
      ['image-optimize', 'image-resize', 'mount', 'ready', 'ready'],
      { handed: ['3: image-resize f1'], tool: 'image-resize', mounts: 2 },
    ],
    [
      'switching away and back before mounting: a fresh mount to wait for',
      'image-convert',
      ['mount', 'ready', 'image-crop', 'image-convert', 'ready', 'mount', 'ready'],
      { handed: ['6: image-convert f3'], tool: 'image-convert', mounts: 2 },
    ],
    [
      'the user picks another tool while a request waits: the request is dropped',
      'image-convert',
      ['image-crop', 'choose:image-resize', 'mount', 'ready'],
      { handed: [], tool: 'image-resize', mounts: 2 },
    ],
    [
      'the plain flip entry picked while a preset is shown: same mount, still ready',
      'image-flip-vertical',
      ['mount', 'ready', 'choose:image-flip', 'image-flip-horizontal'],
      { handed: ['3: image-flip-horizontal f3'], tool: 'image-flip-horizontal', mounts: 0 },
    ],
    [
      'starting on an id the tab has no tool for: the default tool',
      'pdf-split',
      ['mount', 'ready', 'pdf-split', 'image-convert'],
      { handed: ['3: image-convert f3'], tool: 'image-convert', mounts: 0 },
    ],
  ])('%s', (_, initial, steps, outcome) => {
    expect(run(initial, steps)).toEqual(outcome);
  });

  it('keeps its view object while nothing changes, so the tab does not redraw', () => {
    const router = new TabRouter(
      'image-convert',
      (id) => TAB_TOOLS.image.toolFor(id)?.id,
      'image-convert',
    );
    const before = router.view;
    router.choose('image-convert');
    router.toolMounted(0);
    router.featureReady();
    expect(router.view).toBe(before);
  });
});
