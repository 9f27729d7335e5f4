// The offline schedule view: what it shows for the saved record, for odd or missing records,
// for values that hold markup, and on paper.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { EMPTY_NOTE, offlineView, openStartPage, screenshot, startWorld, waitForOffline } from './support.mjs';

let world;
before(async () => { world = await startWorld(); });
after(async () => { await world?.close(); });

// Nothing answers, so every page here ends in the offline view with the given snapshot.
async function offline(options, body) {
  const opened = await openStartPage(world, options);
  try {
    await waitForOffline(opened.page);
    await body(opened.page);
  } finally {
    await opened.close();
  }
}

const rows = (page) => page.$$eval('#off-list .row', (list) => list.map((row) => ({
  time: row.querySelector('time')?.textContent,
  client: row.querySelector('.who > b')?.textContent,
  second: row.querySelector('.who > span')?.textContent,
  href: row.querySelector('a')?.getAttribute('href') ?? null,
  phone: row.querySelector('a')?.textContent ?? null,
  children: [...row.querySelectorAll('*')].map((element) => element.tagName.toLowerCase()).join(' '),
})));

const SAMPLE = {
  savedAt: '2024-05-13T18:05:00Z',
  salon: 'Салон «Ирис»',
  day: '2024-05-14',
  items: [
    { time: '11:30', client: 'Анна Смирнова', service: 'Стрижка', master: 'Ольга', status: 'подтверждена', phone: '+7 (912) 000-11-22' },
    { time: '09:00', client: 'Пётр Иванов', service: 'Бритьё' },
    { time: '10:15', client: 'Вера', service: 'Маникюр', status: 'ожидает', phone: '8-912-000-33-44 доб. 5' },
    { time: 1400, client: 'Игорь', service: 'Массаж', master: 'Дина', status: '', phone: 0 },
  ],
};

describe('a saved record', () => {
  test('is shown with its note, title and rows in array order', async () => {
    await offline({ snapshot: JSON.stringify(SAMPLE) }, async (page) => {
      const view = await offlineView(page);
      assert.equal(view.note, 'Показано последнее сохранённое расписание от 13 мая в 21:05. ' +
        'Изменения появятся, когда вернётся интернет.');
      assert.equal(view.title, 'Салон «Ирис» · 14 мая 2024 г.');
      assert.deepEqual(await rows(page), [
        { time: '11:30', client: 'Анна Смирнова', second: 'Стрижка · Ольга · подтверждена',
          href: 'tel:+7 (912) 000-11-22', phone: '+7 (912) 000-11-22', children: 'time span b span a' },
        { time: '09:00', client: 'Пётр Иванов', second: 'Бритьё', href: null, phone: null, children: 'time span b span' },
        { time: '10:15', client: 'Вера', second: 'Маникюр · ожидает',
          href: 'tel:8-912-000-33-44 доб. 5', phone: '8-912-000-33-44 доб. 5', children: 'time span b span a' },
        { time: '1400', client: 'Игорь', second: 'Массаж · Дина', href: null, phone: null, children: 'time span b span' },
      ]);
      await screenshot(page, 'offline-record.png');
    });
  });

  test('without a salon has the date alone as its title', async () => {
    const record = { ...SAMPLE, salon: undefined };
    await offline({ snapshot: JSON.stringify(record) }, async (page) => {
      assert.equal(await page.textContent('#off-title'), '14 мая 2024 г.');
    });
  });

  // The saved moment follows the machine's clock; the day is a calendar date and stays the same.
  const zones = [
    { timezoneId: 'Europe/Moscow', savedAt: '13 мая в 21:05' },
    { timezoneId: 'Asia/Vladivostok', savedAt: '14 мая в 04:05' },
    { timezoneId: 'America/New_York', savedAt: '13 мая в 14:05' },
  ];
  for (const zone of zones) {
    test(`in ${zone.timezoneId} shows the saved day as written`, async () => {
      await offline({ snapshot: JSON.stringify(SAMPLE), timezoneId: zone.timezoneId }, async (page) => {
        const view = await offlineView(page);
        assert.equal(view.title, 'Салон «Ирис» · 14 мая 2024 г.');
        assert.ok(view.note.includes(` от ${zone.savedAt}. `), view.note);
      });
    });
  }

  test('with dates the parser cannot read shows them as written', async () => {
    const record = { ...SAMPLE, savedAt: 'вчера вечером', day: 'среда' };
    await offline({ snapshot: JSON.stringify(record) }, async (page) => {
      const view = await offlineView(page);
      assert.equal(view.note, 'Показано последнее сохранённое расписание от вчера вечером. ' +
        'Изменения появятся, когда вернётся интернет.');
      assert.equal(view.title, 'Салон «Ирис» · среда');
      assert.equal((await rows(page)).length, 4);
    });
  });
});

describe('values that hold markup', () => {
  test('are shown as text and never run', async () => {
    const record = {
      savedAt: '2024-05-13T18:05:00Z',
      salon: '<img src=x onerror="window.__ran=\'salon\'">',
      day: '2024-05-14',
      items: [{
        time: '<b>9</b>',
        client: '<img src=x onerror="window.__ran=\'client\'">',
        service: 'Стрижка & укладка',
        master: '"Ольга" \'О\'',
        status: '</span></span><script>window.__ran="status"</script>',
        phone: '" onclick="window.__ran=\'phone\'" x="',
      }],
    };
    await offline({ snapshot: JSON.stringify(record) }, async (page) => {
      const item = record.items[0];
      // Give an injected image's error handler time to run, were there one.
      await page.waitForTimeout(200);
      assert.deepEqual(await page.$eval('#off-list a', (link) => link.getAttributeNames()), ['href']);
      assert.equal(await page.evaluate(() => window.__ran ?? null), null);
      assert.deepEqual(await rows(page), [{
        time: item.time,
        client: item.client,
        second: `${item.service} · ${item.master} · ${item.status}`,
        href: `tel:${item.phone}`,
        phone: item.phone,
        children: 'time span b span a',
      }]);
      assert.equal(await page.textContent('#off-title'), `${record.salon} · 14 мая 2024 г.`);
      assert.equal(await page.locator('#offline img').count(), 1, 'only the logo is an image');
    });
  });
});

describe('no record to show', () => {
  // Each of these gets the empty case, with the title left as the markup has it.
  const cases = {
    'no snapshot file': { snapshot: null },
    'an empty snapshot': { snapshot: '' },
    'a text that is not JSON': { snapshot: '{"items": [' },
    'a record behind a byte-order mark': { snapshot: '\uFEFF' + JSON.stringify(SAMPLE) },
    'JSON that is not an object': { snapshot: '[{"time":"09:00"}]' },
    'JSON null': { snapshot: 'null' },
    'a record with an empty list': { snapshot: JSON.stringify({ ...SAMPLE, items: [] }) },
    'a record without items': { snapshot: JSON.stringify({ savedAt: SAMPLE.savedAt, salon: 'X', day: SAMPLE.day }) },
    'items that are a text': { snapshot: JSON.stringify({ ...SAMPLE, items: 'три записи' }) },
    'items that are an object with a length': { snapshot: JSON.stringify({ ...SAMPLE, items: { length: 2, 0: SAMPLE.items[0] } }) },
    'items with a null element': { snapshot: JSON.stringify({ ...SAMPLE, items: [SAMPLE.items[0], null] }) },
    'items with a text element': { snapshot: JSON.stringify({ ...SAMPLE, items: [SAMPLE.items[0], '12:00 Вера'] }) },
    'a refused command': { refuse: 'Command load_snapshot not allowed' },
    'a page without the shell object': { withShell: false },
  };
  for (const [name, options] of Object.entries(cases)) {
    test(name, async () => {
      await offline(options, async (page) => {
        const view = await offlineView(page);
        assert.deepEqual(view, {
          note: EMPTY_NOTE,
          title: 'Расписание',
          listHtml: '<div class="empty">Нет сохранённых записей</div>',
          splashHidden: true,
          offlineHidden: false,
          bodyOffline: true,
        });
        if (options.withShell !== false) {
          const calls = await page.evaluate(() => window.__shellCalls);
          assert.deepEqual(calls, [{ cmd: 'load_snapshot', args: null, options: null }]);
        }
      });
    });
  }

  test('after a shown record, replaces the note and list but keeps the title', async () => {
    await offline({ snapshot: JSON.stringify(SAMPLE) }, async (page) => {
      await page.evaluate(() => { window.__shellAnswer = { text: null }; });
      await page.click('text=Попробовать снова');
      await page.locator('#off-list .empty').waitFor();
      const view = await offlineView(page);
      assert.equal(view.note, EMPTY_NOTE);
      assert.equal(view.title, 'Салон «Ирис» · 14 мая 2024 г.');
    });
  });
});

describe('printing', () => {
  test('leaves out the badge and the buttons, and the page padding', async () => {
    await offline({ snapshot: JSON.stringify(SAMPLE) }, async (page) => {
      const look = () => page.evaluate(() => {
        const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
        return {
          badge: shown('.off-badge'),
          actions: shown('.actions'),
          logo: shown('.off-head img'),
          note: shown('#off-note'),
          day: shown('.off-day'),
          padding: getComputedStyle(document.body).paddingTop,
        };
      });
      assert.deepEqual(await look(), { badge: true, actions: true, logo: true, note: true, day: true, padding: '24px' });
      await page.emulateMedia({ media: 'print' });
      assert.deepEqual(await look(), { badge: false, actions: false, logo: true, note: true, day: true, padding: '0px' });
    });
  });
});

describe('the logo', () => {
  test('loads from the local origin at the page sizes', async () => {
    await offline({}, async (page) => {
      await page.evaluate(() => { document.getElementById('splash').hidden = false; });
      const sizes = await page.$$eval('img', (images) => images.map((image) => ({
        loaded: image.complete && image.naturalWidth > 0,
        height: image.getBoundingClientRect().height,
        width: Math.round(image.getBoundingClientRect().width),
      })));
      assert.deepEqual(sizes, [
        { loaded: true, height: 44, width: Math.round((44 * 856) / 179.11) },
        { loaded: true, height: 34, width: Math.round((34 * 856) / 179.11) },
      ]);
    });
  });
});
