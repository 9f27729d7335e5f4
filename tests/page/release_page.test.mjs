// The start page as a release build serves it: the development address is not among its
// candidates, even while something answers there, and the rest of the page works unchanged.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startShellOrigin } from './shell_origin.mjs';
import { DEV, PROD, openStartPage, startWorld, waitForOffline } from './support.mjs';

const RELEASE_UI_DIR = process.env.BRIVELTA_RELEASE_UI_DIR;
let world;
let release;

before(async () => {
  assert.ok(RELEASE_UI_DIR, 'BRIVELTA_RELEASE_UI_DIR must name the release build\'s ui folder (set by CTest)');
  world = await startWorld();
  release = { ...world, origin: await startShellOrigin(RELEASE_UI_DIR) };
});
after(async () => {
  await release?.origin.close();
  await world?.close();
});

test('probes the stored address, then production only, and shows the offline view', async () => {
  const site = await world.site('live');
  for (const [stored, expected] of [[null, [PROD]], [world.closed, [world.closed, PROD]]]) {
    const opened = await openStartPage(release, { stored, dev: site });
    try {
      await waitForOffline(opened.page);
      assert.deepEqual(opened.probes().map((url) => url.replace(/\/$/, '')), expected);
      assert.deepEqual(opened.asked(DEV), []);
      assert.equal(new URL(opened.page.url()).origin, release.origin.url);
    } finally {
      await opened.close();
    }
  }
  assert.equal(site.requests.length, 0);
});

test('goes to the production address when it answers', async () => {
  const site = await world.site('live');
  const opened = await openStartPage(release, { dev: site, prod: site });
  try {
    await opened.page.waitForURL(PROD + '/');
    assert.deepEqual(opened.probes(), [PROD + '/']);
  } finally {
    await opened.close();
  }
});
