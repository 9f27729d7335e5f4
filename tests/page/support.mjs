// What the page tests share: the browser, the loopback servers that stand in for the
// administration site, the test shell object the page talks to, and a few waits.

import { mkdir } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startShellOrigin } from './shell_origin.mjs';

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (error) {
  throw new Error(`playwright-core is not installed: run "npm ci" in tests/page (${error.message})`);
}

const here = path.dirname(fileURLToPath(import.meta.url));
export const ARTIFACTS = process.env.BRIVELTA_PAGE_ARTIFACTS ?? path.join(here, 'artifacts');
const CHROMIUM = process.env.BRIVELTA_CHROMIUM ?? '/usr/bin/chromium';

export const DEV = 'http://localhost:5173';
export const PROD = 'https://admin.brivelta.ru';
export const STORAGE_KEY = 'tessaro-admin-url';
export const EMPTY_NOTE = 'Интернета нет, а сохранённого расписания ещё нет: откройте календарь ' +
  'хотя бы раз при работающей сети — и он станет доступен офлайн.';

export async function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// An HTTP server on the loopback address whose behaviour a test can switch while it runs:
//   "live"  answers 200 with a small page,
//   "error" answers 500,
//   "reset" drops the connection without an answer (the probe fails at once),
//   "hold"  keeps the request open until release(), which answers it and turns the site live.
// Every request is recorded with its path and its fetch mode.
export async function startSite(mode = 'live') {
  const requests = [];
  const held = new Set();
  const arrivals = [];
  const sockets = new Set();
  const site = { mode, requests };
  const answer = (response, status) => {
    response.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>site ${status}</title><p>site ${status}</p>`);
  };
  const server = http.createServer((request, response) => {
    requests.push({ path: request.url, mode: request.headers['sec-fetch-mode'] ?? '' });
    arrivals.splice(0).forEach((notify) => notify());
    if (site.mode === 'live') answer(response, 200);
    else if (site.mode === 'error') answer(response, 500);
    else if (site.mode === 'reset') request.socket.destroy();
    else held.add(response);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  site.url = `http://127.0.0.1:${server.address().port}`;
  site.release = () => {
    site.mode = 'live';
    for (const response of held) answer(response, 200);
    held.clear();
  };
  site.nextRequest = () => new Promise((resolve) => arrivals.push(resolve));
  site.close = () => new Promise((resolve) => {
    for (const socket of sockets) socket.destroy();
    server.close(() => resolve());
  });
  return site;
}

// Accepts connections and never answers a byte.
export async function startSilentServer() {
  const sockets = new Set();
  let notify = [];
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
    notify.splice(0).forEach((resolve) => resolve());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    get connections() { return sockets.size; },
    nextConnection: () => new Promise((resolve) => notify.push(resolve)),
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    }),
  };
}

// A loopback port that nobody listens on: bound once, then released.
export async function closedPortUrl() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return `http://127.0.0.1:${port}`;
}

// Everything one test file needs, started once.
export async function startWorld() {
  const [browser, origin, closed] = await Promise.all([launchBrowser(), startShellOrigin(), closedPortUrl()]);
  const stoppers = [];
  return {
    browser,
    origin,
    closed,
    async site(mode) {
      const site = await startSite(mode);
      stoppers.push(site.close);
      return site;
    },
    async silent() {
      const server = await startSilentServer();
      stoppers.push(server.close);
      return server;
    },
    async close() {
      await Promise.allSettled(stoppers.splice(0).map((stop) => stop()));
      await browser.close();
      await origin.close();
    },
  };
}

// The shell object the start page expects before its own script runs. Its core.invoke answers
// "load_snapshot" from window.__shellAnswer and records every call in window.__shellCalls.
function installShell(setup) {
  if (location.origin !== setup.origin) return;
  if (setup.stored === null) localStorage.removeItem(setup.key);
  else localStorage.setItem(setup.key, setup.stored);
  window.__shellCalls = [];
  window.__shellAnswer = setup.answer;
  if (!setup.withShell) return;
  window.__SHELL__ = {
    core: {
      invoke(cmd, args, options) {
        window.__shellCalls.push({ cmd, args: args === undefined ? null : args, options: options ?? null });
        const answer = window.__shellAnswer;
        if (cmd !== 'load_snapshot') return Promise.reject(`Command ${cmd} not found`);
        if (answer.refuse) return Promise.reject(answer.refuse);
        return Promise.resolve(answer.text);
      },
    },
  };
}

// Opens the start page in a fresh context.
//   stored:   the storage item's value, or null for none
//   snapshot: the text "load_snapshot" answers (null for no file); refuse: a rejection instead
//   dev/prod: where the fixed addresses lead; null (the default) refuses the connection
//   clock:    when set, page timers stand still until the test moves them
export async function openStartPage(world, options = {}) {
  const {
    stored = null, snapshot = null, refuse = null, withShell = true, dev = null, prod = null,
    timezoneId = 'Europe/Moscow', clock = false, viewport = { width: 1280, height: 860 },
  } = options;
  const context = await world.browser.newContext({ locale: 'ru-RU', timezoneId, viewport });
  const targets = { [DEV]: dev, [PROD]: prod };
  for (const fixed of [DEV, PROD]) {
    await context.route((url) => url.origin === fixed, async (route) => {
      const target = targets[fixed];
      const { pathname, search } = new URL(route.request().url());
      try {
        if (!target) throw new Error('refused');
        const response = await route.fetch({ url: target.url + pathname + search, maxRedirects: 0, timeout: 20_000 });
        await route.fulfill({ response });
      } catch {
        await route.abort('connectionrefused').catch(() => {});
      }
    });
  }
  const requests = [];
  context.on('request', (request) => requests.push({ url: request.url(), type: request.resourceType() }));
  const answer = refuse ? { refuse } : { text: snapshot };
  await context.addInitScript(installShell, {
    origin: world.origin.url, key: STORAGE_KEY, stored, answer, withShell,
  });
  const page = await context.newPage();
  if (clock) {
    await page.clock.install({ time: new Date('2024-05-14T08:00:00Z') });
    await page.clock.pauseAt(new Date('2024-05-14T08:00:01Z'));
  }
  await page.goto(world.origin.url + '/');
  const probes = () => requests.filter((r) => r.type === 'fetch').map((r) => r.url);
  // What the browser asked of one origin: probes are "fetch", navigations "document".
  const asked = (origin) => requests.filter((r) => new URL(r.url).origin === origin)
    .map((r) => { const url = new URL(r.url); return { path: url.pathname + url.search, type: r.type }; });
  const close = async () => {
    await context.unrouteAll({ behavior: 'ignoreErrors' });
    await context.close();
  };
  return { context, page, targets, requests, probes, asked, close };
}

export async function waitForOffline(page) {
  await page.locator('#offline').waitFor({ state: 'visible', timeout: 10_000 });
}

export async function offlineView(page) {
  return page.evaluate(() => ({
    note: document.getElementById('off-note').textContent,
    title: document.getElementById('off-title').textContent,
    listHtml: document.getElementById('off-list').innerHTML,
    splashHidden: document.getElementById('splash').hidden,
    offlineHidden: document.getElementById('offline').hidden,
    bodyOffline: document.body.classList.contains('offline'),
  }));
}

export async function screenshot(page, name) {
  await mkdir(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, name), fullPage: true });
}
