// Runs the menu's two page scripts, read from the very files the program
// embeds, in a JavaScript engine with a stand-in page: window.location,
// fetch and localStorage.
//
//   node menu_scripts.mjs <language.js> <sign_out.js>

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [languagePath, signOutPath] = process.argv.slice(2);
const languagePrefix = readFileSync(languagePath, 'utf8');
const signOutScript = readFileSync(signOutPath, 'utf8');

const origin = 'https://zorvane.app';
let failures = 0;

async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`not ok - ${name}\n${error.stack}`);
  }
}

// A page at `address`; navigations are recorded, and move the page.
function makePage(address, { fetchImpl, storage } = {}) {
  const page = { navigations: [], trace: [] };
  const location = {};
  const moveTo = (target) => {
    // Paths are taken as paths on the origin, "//x" included.
    const url = target.startsWith('/') ? new URL(origin + target) : new URL(target, location.href);
    Object.assign(location, { href: url.href, pathname: url.pathname, search: url.search, hash: url.hash });
  };
  moveTo(address);
  location.assign = (target) => {
    page.navigations.push(target);
    page.trace.push(`assign ${target}`);
    moveTo(target);
  };
  location.reload = () => page.trace.push('reload');
  const context = { window: { location } };
  if (fetchImpl) context.fetch = (...args) => fetchImpl(page, ...args);
  if (storage) context.localStorage = storage(page);
  page.context = vm.createContext(context);
  page.location = location;
  page.run = (script) => vm.runInContext(script, page.context);
  return page;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// ---- Language ----

await check('language: the table of pages and choices', () => {
  // Each row starts on `page`; "then" continues on the page the last row reached.
  const rows = [
    ['/studio', 'fr', '/fr/studio'],
    ['then', 'en', '/studio'],
    ['then', 'ja', '/ja/studio'],
    ['/', 'de', '/de'],
    ['/de', 'en', '/'],
    ['/zh-tw/modes/escape?x=1#top', 'ko', '/ko/modes/escape'],
    ['/fr/', 'fr', '/fr'],
    ['/EN/studio', 'es', '/es/EN/studio'],
    ['/tl', 'tl', '/tl'],
    ['/zh-tw', 'en', '/'],
    ['/ja/blog/post-1', 'zh-tw', '/zh-tw/blog/post-1'],
    ['//studio//x/', 'de', '/de/studio/x'],
  ];
  let page = null;
  for (const [start, code, expected] of rows) {
    if (start !== 'then') page = makePage(start);
    const before = page.navigations.length;
    page.run(languagePrefix + code + "')");
    // Exactly one navigation per choice, even when it leads to the same address.
    assert.deepEqual(page.navigations.slice(before), [expected], `${start} + ${code}`);
  }
});

await check('language: the script ends in an open string the code completes', () => {
  assert.ok(languagePrefix.endsWith("('"), 'prefix ends with (\'');
  assert.ok(!languagePrefix.endsWith('\n'), 'no trailing newline');
});

// ---- Sign-out ----

const memoryStorage = (entries) => (page) => ({
  removeItem(key) {
    page.trace.push(`removeItem ${key}`);
    entries.delete(key);
  },
});

const outcomes = {
  'succeeds': async () => ({ ok: true, status: 200 }),
  'gets an error status': async () => ({ ok: false, status: 500 }),
  'fails to reach the site': async () => {
    throw new TypeError('Failed to fetch');
  },
};

for (const [outcome, respond] of Object.entries(outcomes)) {
  await check(`sign-out: ends on /login when the logout request ${outcome}`, async () => {
    const entries = new Map([['user_profile_cache', '{"name":"x"}'], ['other', '1']]);
    const requests = [];
    const page = makePage('/studio', {
      fetchImpl: (p, url, init) => {
        requests.push({ url, init });
        p.trace.push('fetch');
        return respond();
      },
      storage: memoryStorage(entries),
    });
    page.run(signOutScript);
    // Nothing navigates before the request has settled.
    assert.deepEqual(page.navigations, []);
    await settle();
    assert.equal(requests.length, 1);
    assert.equal(requests[0].url, '/api/auth/logout');
    assert.equal(requests[0].init.method, 'POST');
    assert.equal(requests[0].init.credentials, 'include');
    assert.equal(requests[0].init.body, undefined);
    assert.ok(!entries.has('user_profile_cache'));
    assert.ok(entries.has('other'));
    assert.deepEqual(page.trace, ['fetch', 'removeItem user_profile_cache', 'assign /login']);
    assert.equal(page.location.pathname, '/login');
  });
}

await check('sign-out: a failing local storage still ends on /login', async () => {
  const page = makePage('/dashboard', {
    fetchImpl: async () => ({ ok: true, status: 204 }),
    storage: () => ({
      removeItem() {
        throw new Error('SecurityError');
      },
    }),
  });
  page.run(signOutScript);
  await settle();
  assert.deepEqual(page.navigations, ['/login']);
});

if (failures > 0) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
