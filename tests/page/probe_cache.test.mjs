// The probe asks the network itself: a site that answered once with a cacheable response and
// is down now must not look reachable because the browser kept that response.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import { STORAGE_KEY, closedPortUrl, startWorld, waitForOffline } from './support.mjs';

let world;
before(async () => { world = await startWorld(); });
after(async () => { await world?.close(); });

// A site whose every answer may be kept for an hour; it records the fetch mode of each request
// for its root (the browser asks for a favicon as well).
async function startCacheableSite() {
  const modes = [];
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    if (request.url === '/') modes.push(request.headers['sec-fetch-mode'] ?? '');
    const body = '<!doctype html><title>cached site</title><p>cached site</p>';
    response.writeHead(200, {
      'Content-Type': 'text/html; charset=utf-8',
      'Cache-Control': 'public, max-age=3600',
      'Content-Length': Buffer.byteLength(body),
    });
    response.end(body);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    modes,
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    }),
  };
}

// A context of its own without request routing, which would switch the browser's HTTP cache
// off: the fixed addresses go to a proxy that refuses every connection instead, and only the
// loopback sites of this test are reached directly.
async function cachingContext(stored) {
  const proxy = await closedPortUrl();
  const context = await world.browser.newContext({ proxy: { server: proxy, bypass: '127.0.0.1' } });
  await context.addInitScript(({ origin, key, value }) => {
    if (location.origin === origin) localStorage.setItem(key, value);
  }, { origin: world.origin.url, key: STORAGE_KEY, value: stored });
  return context;
}

async function openStart(context) {
  const page = await context.newPage();
  await page.goto(world.origin.url + '/');
  return page;
}

test('a site that answered before and is down now leads to the offline view', async () => {
  const site = await startCacheableSite();
  const context = await cachingContext(site.url);
  try {
    const first = await openStart(context);
    await first.waitForURL(site.url + '/');
    assert.deepEqual(site.modes, ['no-cors', 'navigate']);

    // The next start page, in the same browser profile, probes the site over the network again.
    const again = await openStart(context);
    await again.waitForURL(site.url + '/');
    assert.deepEqual(site.modes.filter((mode) => mode === 'no-cors'), ['no-cors', 'no-cors']);

    await site.close();
    const down = await openStart(context);
    await waitForOffline(down);
    assert.equal(new URL(down.url()).origin, world.origin.url, 'the window stays on the start page');
  } finally {
    await site.close().catch(() => {});
    await context.close();
  }
});
