// Replays what the Windows program asks of its engine in Debian's Chromium,
// the engine family it embeds, and runs one row of checks on the pages.
// Input: the path of a JSON file (see tests/windows/chromium/test_page_side.py);
// output: one JSON object on stdout. Chromium is always closed before exit.
"use strict";
const fs = require("fs");
const { startEngine } = require("./replayed_engine");
const { decodePng, findColour } = require("./png");

const config = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const ask = config.ask;
// The game's own colours (site/flash/bricks/Bricks.hx).
const BOARD = [0x1e, 0x3d, 0x4f];
const PADDLE = [0xff, 0x9d, 0x2e];

async function shot(page) {
  return decodePng(await page.screenshot());
}

async function waitFor(check, timeoutMs, stepMs = 250) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value || Date.now() > end) return value;
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}

async function gameOnScreen(page, timeoutMs = 60000) {
  return waitFor(async () => {
    const found = findColour(await shot(page), BOARD);
    return found.count > 1000 ? found : null;
  }, timeoutMs, 500);
}

const rows = {
  // A page of the release check's site, which judges itself.
  async verdict({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    const messages = [];
    page.on("console", (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => messages.push(`error: ${error}`));
    await page.goto(config.verdict_page);
    const verdict = await waitFor(() => page.evaluate(() => window.__qzVerdict), 60000);
    return { verdict: verdict || null, messages, served };
  },

  // The release check's first frame: the game's board on screen, judged by its pixels.
  async first_frame({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.game_page);
    const board = await gameOnScreen(page, config.frame_wait_ms);
    return { drawn: Boolean(board), served };
  },

  async game({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(ask.start);
    const board = await gameOnScreen(page);
    if (!board) return { drawn: false, served };
    const first = await shot(page);
    await page.waitForTimeout(500);
    const second = await shot(page);
    const animates = !first.pixels.equals(second.pixels);
    const stage = { x: board.box[0], y: board.box[1] };
    await page.mouse.click(stage.x + 320, stage.y + 200);
    const paddleBefore = findColour(await shot(page), PADDLE).box;
    await page.keyboard.down("ArrowLeft");
    await page.waitForTimeout(1200);
    await page.keyboard.up("ArrowLeft");
    const paddleLeft = findColour(await shot(page), PADDLE).box;
    await page.keyboard.down("ArrowRight");
    await page.waitForTimeout(1200);
    await page.keyboard.up("ArrowRight");
    const paddleRight = findColour(await shot(page), PADDLE).box;
    const plugin = await page.evaluate(() => Array.from(navigator.plugins).map((p) => p.name));
    return { drawn: true, animates, paddleBefore, paddleLeft, paddleRight, plugin, served };
  },

  async frame({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.frame_page);
    const board = await gameOnScreen(page);
    const origins = page.frames().map((frame) => new URL(frame.url()).origin);
    return { drawn: Boolean(board), origins, served };
  },

  async saved_first({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(ask.start);
    const board = await gameOnScreen(page);
    // The game keeps its board in a local shared object as soon as it starts.
    const kept = await waitFor(() => page.evaluate(() => JSON.stringify(Object.assign({}, localStorage)) !== "{}"
      ? Object.assign({}, localStorage) : null), 20000, 500);
    return { drawn: Boolean(board), kept, served };
  },

  async saved_again({ context, served }) {
    // The same origin's storage read before the game writes to it again.
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.blank_page);
    const kept = await page.evaluate(() => Object.assign({}, localStorage));
    return { kept, served };
  },

  async gbk({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.gbk_page);
    const seen = await page.evaluate(() => ({ text: document.body.textContent.trim(), charset: document.characterSet,
                                             language: navigator.language }));
    return { ...seen, served };
  },

  async sound({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.sound_page);
    const state = await waitFor(() => page.evaluate(() => window.__qzSound), 10000);
    return { state, served };
  },

  async strict_policy({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.strict_page);
    const blocked = await waitFor(() => page.evaluate(() => window.__qzBlocked || 0), 15000);
    const plugin = await page.evaluate(() => Array.from(navigator.plugins).map((p) => p.name));
    return { blocked, plugin, served };
  },

  async without_flash({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.plain_page, { waitUntil: "load" });
    await page.waitForTimeout(2000);
    const plugin = await page.evaluate(() => Array.from(navigator.plugins).map((p) => p.name));
    return { plugin, served };
  },

  // The release check's focus page: where Tab takes the focus, as the page records it.
  async focus({ context, served }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.focus_page, { waitUntil: "load" });
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    const seen = await page.evaluate(() => window.__qzFocus);
    return { seen, served };
  },

  async popup({ context, served, popups }) {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(config.popup_page, { waitUntil: "load" });
    await page.waitForTimeout(2000);
    const tried = await page.evaluate(() => window.__qzPopup);
    return { tried, popups: popups.filter((url) => url !== "about:blank" || false), pages: context.pages().length, served };
  },
};

(async () => {
  let session = null;
  let result;
  try {
    session = await startEngine(config, { bare: Boolean(config.bare) });
    result = await rows[config.row](session);
  } catch (error) {
    result = { error: String(error && error.stack || error) };
  } finally {
    if (session) await session.context.close().catch(() => {});
  }
  // Bodies are not wanted in the record: their length is.
  process.stdout.write(JSON.stringify(result) + "\n");
})();
