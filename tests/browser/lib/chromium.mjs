// The one way tests start Chromium: Debian's browser, headless, a fresh profile, never a download.
//
//   const context = await launchChromium(profileDir, { viewport: ... });
//
// Every page of every context started here is watched for uncaught page errors. Importing this
// module adds a hook to the test file: a test during which a page threw fails, and so does the file
// when an error arrives after its last test (checked when the context closes). A test that provokes
// an error on purpose takes it with `takePageErrors()` before it ends.
import { after, afterEach } from 'node:test';
import { chromium } from 'playwright-core';

export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const unclaimed = [];

function watch(page) {
  page.on('pageerror', (error) => unclaimed.push({ url: page.url(), error }));
}

/** Hands the page errors seen so far to a test that expects them, and forgets them. */
export function takePageErrors() {
  return unclaimed.splice(0).map(({ error }) => error);
}

function failOnPageErrors() {
  if (!unclaimed.length) return;
  const seen = unclaimed.splice(0);
  const lines = seen.map(({ url, error }) => `  ${url}: ${error.stack ?? error.message ?? error}`);
  throw new Error(`uncaught page error${seen.length > 1 ? 's' : ''}:\n${lines.join('\n')}`);
}

afterEach(failOnPageErrors);
after(failOnPageErrors);

export async function launchChromium(profile, options = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    ...options,
    args: [...CHROMIUM_FLAGS, ...(options.args ?? [])],
  });
  for (const page of context.pages()) watch(page);
  context.on('page', watch);
  return context;
}

/** A browser for tests that want several contexts of their own (a locale or a viewport each). */
export async function launchBrowser(options = {}) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    ...options,
    args: [...CHROMIUM_FLAGS, ...(options.args ?? [])],
  });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (...args) => {
    const context = await newContext(...args);
    context.on('page', watch);
    return context;
  };
  return browser;
}
