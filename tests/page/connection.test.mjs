// The start page finding the administration address: which candidates it probes, in what order,
// what counts as an answer, where it goes, and how a retry starts over.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  DEV, PROD, openStartPage, startWorld, waitForOffline, offlineView, screenshot,
} from './support.mjs';

let world;
before(async () => { world = await startWorld(); });
after(async () => { await world?.close(); });

async function withPage(options, body) {
  const opened = await openStartPage(world, options);
  try {
    await body(opened);
  } finally {
    await opened.close();
  }
}

async function within(promise, what, timeout = 10_000) {
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeout); });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

async function until(check, what, timeout = 10_000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

describe('candidates', () => {
  // Every candidate refuses, so each one is probed exactly once before the offline view.
  const cases = [
    { name: 'no stored address', stored: null, expect: () => [DEV, PROD] },
    { name: 'stored address set to the empty text', stored: '', expect: () => [DEV, PROD] },
    { name: 'stored address first', stored: () => world.closed, expect: () => [world.closed, DEV, PROD] },
    { name: 'stored development address is probed twice', stored: DEV, expect: () => [DEV, DEV, PROD] },
    { name: 'stored host name without a scheme is not used', stored: 'admin.brivelta.ru', expect: () => [DEV, PROD] },
    { name: 'stored script address is not used', stored: 'javascript:alert(1)', expect: () => [DEV, PROD] },
    { name: "stored address of the page's own origin is not used", stored: () => world.origin.url, expect: () => [DEV, PROD] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const stored = typeof c.stored === 'function' ? c.stored() : c.stored;
      await withPage({ stored }, async ({ page, probes }) => {
        await waitForOffline(page);
        const probed = probes().map((url) => url.replace(/\/$/, ''));
        assert.deepEqual(probed, c.expect());
        assert.equal(new URL(page.url()).origin, world.origin.url, 'the page stays on the start page');
      });
    });
  }
});

describe('the first reachable address', () => {
  test('wins in list order even when a later one answers sooner', async () => {
    const slow = await world.site('hold');
    const fast = await world.site('live');
    await withPage({ stored: slow.url, dev: fast }, async ({ page }) => {
      await until(() => slow.requests.length === 1, 'the stored address to be probed');
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(fast.requests.length, 0, 'the next candidate waits for the current probe');
      slow.release();
      await page.waitForURL(slow.url + '/');
      assert.equal(fast.requests.length, 0);
      assert.deepEqual(slow.requests.map((r) => r.mode), ['no-cors', 'navigate']);
    });
  });

  test('an error status counts as an answer', async () => {
    const failing = await world.site('error');
    await withPage({ stored: failing.url }, async ({ page }) => {
      await page.waitForURL(failing.url + '/');
      assert.match(await page.textContent('body'), /site 500/);
    });
  });

  test('the location becomes the address exactly as listed, with no route added', async () => {
    const site = await world.site('live');
    const listed = `${site.url}/desk/start?from=shell`;
    await withPage({ stored: listed }, async ({ page }) => {
      await page.waitForURL(listed);
      assert.deepEqual(site.requests, [
        { path: '/desk/start?from=shell', mode: 'no-cors' },
        { path: '/desk/start?from=shell', mode: 'navigate' },
      ]);
    });
  });

  test('the development address, then the production address, when nothing is stored', async () => {
    const site = await world.site('live');
    await withPage({ prod: site }, async ({ page, probes }) => {
      await page.waitForURL(PROD + '/');
      assert.deepEqual(probes(), [DEV + '/', PROD + '/']);
      assert.match(await page.textContent('body'), /site 200/);
    });
    await withPage({ dev: site, prod: site }, async ({ page, probes }) => {
      await page.waitForURL(DEV + '/');
      assert.deepEqual(probes(), [DEV + '/']);
    });
  });
});

describe('a server that accepts and never answers', () => {
  test('is given 2,500 ms and then skipped', async () => {
    const silent = await world.silent();
    const site = await world.site('live');
    await withPage({ stored: silent.url, dev: site, clock: true }, async ({ page, asked }) => {
      await until(() => silent.connections > 0, 'the silent server to be probed');
      await page.clock.runFor(2499);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(site.requests.length, 0, 'still waiting for the silent server at 2,499 ms');
      assert.equal(await page.textContent('#status'), 'Подключение…');
      await page.clock.runFor(1);
      await page.waitForURL(DEV + '/');
      assert.deepEqual(asked(DEV), [{ path: '/', type: 'fetch' }, { path: '/', type: 'document' }]);
      assert.equal(site.requests.length, 2);
    });
  });

  test('three silent candidates lead to the offline view after 7,500 ms', async () => {
    const silent = await world.silent();
    const holdDev = await world.site('hold');
    const holdProd = await world.site('hold');
    await withPage({ stored: silent.url, dev: holdDev, prod: holdProd, clock: true }, async ({ page, probes }) => {
      await until(() => silent.connections > 0, 'the first probe');
      await page.clock.runFor(2500);
      await until(() => holdDev.requests.length === 1, 'the second probe');
      await page.clock.runFor(2500);
      await until(() => holdProd.requests.length === 1, 'the third probe');
      await page.clock.runFor(2499);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await page.isVisible('#offline'), false, 'not offline before the last time-out');
      await page.clock.runFor(1);
      await waitForOffline(page);
      assert.equal(probes().length, 3);
    });
  });
});

describe('tessaroNavigate', () => {
  // The shell evaluates exactly this text for a hot key.
  const hotKey = (route) => `window.tessaroNavigate && window.tessaroNavigate('${route}')`;

  test('on the splash card goes to the production address, even when another would answer', async () => {
    const silent = await world.silent();
    const site = await world.site('live');
    await withPage({ stored: silent.url, dev: site, prod: site, clock: true }, async ({ page, asked }) => {
      await until(() => silent.connections > 0, 'the first probe');
      assert.equal(await page.isVisible('#splash'), true);
      await screenshot(page, 'splash.png');
      await page.evaluate(hotKey('/clients'));
      await page.waitForURL(PROD + '/clients');
      assert.deepEqual(asked(PROD), [{ path: '/clients', type: 'document' }]);
      assert.deepEqual(asked(DEV), []);
    });
  });

  test('on the offline view goes to the production address plus the route', async () => {
    const site = await world.site('live');
    await withPage({}, async ({ page, targets, asked }) => {
      await waitForOffline(page);
      targets[PROD] = site;
      await page.evaluate(hotKey('/calendar/new'));
      await page.waitForURL(PROD + '/calendar/new');
      assert.deepEqual(asked(PROD), [{ path: '/', type: 'fetch' }, { path: '/calendar/new', type: 'document' }]);
      assert.match(await page.textContent('body'), /site 200/);
    });
  });
});

describe('starting over', () => {
  const triggers = {
    'the retry button': (page) => page.click('text=Попробовать снова'),
    'the online event': async (page, context) => {
      await context.setOffline(true);
      await context.setOffline(false);
    },
  };
  for (const [name, trigger] of Object.entries(triggers)) {
    test(`${name} hides the offline view and probes from the first candidate again`, async () => {
      const first = await world.site('reset');
      await withPage({ stored: first.url }, async ({ page, context, probes, targets }) => {
        await waitForOffline(page);
        assert.equal(first.requests.length, 1);
        const before = probes().length;
        first.mode = 'hold';
        targets[DEV] = await world.site('live');
        const arrived = first.nextRequest();
        await trigger(page, context);
        await within(arrived, 'the first candidate to be probed again');
        const view = await offlineView(page);
        assert.deepEqual(
          [view.offlineHidden, view.splashHidden, view.bodyOffline, await page.textContent('#status')],
          [true, false, false, 'Подключение…']);
        assert.deepEqual(probes().slice(before), [first.url + '/']);
        first.release();
        await page.waitForURL(first.url + '/');
      });
    });
  }

  test('a retry that finds nothing reads the snapshot again', async () => {
    await withPage({}, async ({ page }) => {
      await waitForOffline(page);
      assert.match(await page.textContent('#off-list'), /Нет сохранённых записей/);
      await page.evaluate(() => {
        window.__shellAnswer = {
          text: JSON.stringify({ savedAt: '2024-05-14T07:00:00Z', day: '2024-05-14', items: [{ time: '12:00', client: 'Вера', service: 'Маникюр' }] }),
        };
      });
      await page.click('text=Попробовать снова');
      await page.locator('#off-list .row').waitFor();
      const calls = await page.evaluate(() => window.__shellCalls);
      assert.deepEqual(calls.map((c) => c.cmd), ['load_snapshot', 'load_snapshot']);
      assert.equal(await page.textContent('#off-title'), '14 мая 2024 г.');
    });
  });
});
