// The demo game's first frame in Chromium, side by side in one run: the page
// side of the Windows program (its switches, language and scripts, the
// player's host answered by its own code) against a bare Chromium page that
// loads the same player directly from the same host. Time from the start of
// navigation to the first screenshot showing the game's score board; a fresh
// profile for every start; the two take turns.
// Usage: node chromium_first_frame.js CONFIG.json RUNS   (see run.sh)
"use strict";
const fs = require("fs");
const path = require("path");
const os = require("os");
const { startEngine } = require("../../tests/chromium/replayed_engine");
const { decodePng, findColour } = require("../../tests/chromium/png");

const config = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const runs = Number(process.argv[3] || 5);
const BOARD = [0x1e, 0x3d, 0x4f];
const site = config.site;
const gamePage = fs.readFileSync(path.join(site, "flash", "100897.htm"), "utf8");
const base = `https://${config.ask.host}/`;
// The same page, bringing the same player itself and starting it through
// the player's own API (bare_player.js, shared with the WebKitGTK half).
const barePage = gamePage.replace("<head>", () => `<head><script data-base="${base}">${
  fs.readFileSync(path.join(__dirname, "bare_player.js"), "utf8")}</script>`);

function servePortal(context, page) {
  const portal = new URL(config.ask.start);
  return context.route(`${portal.origin}/**`, (route) => {
    const wanted = new URL(route.request().url()).pathname;
    if (wanted === portal.pathname) {
      return route.fulfill({ status: 200, contentType: "text/html; charset=utf-8", body: page });
    }
    const file = path.join(site, wanted);
    if (!file.startsWith(site) || !fs.existsSync(file)) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ status: 200, contentType: "application/x-shockwave-flash", body: fs.readFileSync(file) });
  });
}

async function firstFrameMs(bare) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qz-bench-profile-"));
  let session = null;
  try {
    session = await startEngine({ ...config, profile }, { bare });
    await servePortal(session.context, bare ? barePage : gamePage);
    const page = session.context.pages()[0] || (await session.context.newPage());
    const started = Date.now();
    await page.goto(config.ask.start, { waitUntil: "commit" });
    for (;;) {
      const shot = decodePng(await page.screenshot());
      if (findColour(shot, BOARD).count > 1000) return Date.now() - started;
      if (Date.now() - started > 90000) throw new Error("the game never showed");
    }
  } finally {
    if (session) await session.context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

(async () => {
  const times = { program: [], bare: [] };
  for (let run = 0; run < runs; ++run) {
    times.program.push(await firstFrameMs(false));
    times.bare.push(await firstFrameMs(true));
  }
  const program = median(times.program), bare = median(times.bare);
  console.log(`Chromium, first frame of the demo game (ms, median of ${runs}; min .. max)`);
  console.log(`  Windows page side   ${program.toFixed(0)}  (${Math.min(...times.program)} .. ${Math.max(...times.program)})`);
  console.log(`  bare page, player   ${bare.toFixed(0)}  (${Math.min(...times.bare)} .. ${Math.max(...times.bare)})`);
  console.log(`  ratio               ${(program / bare).toFixed(2)}x`);
})().catch((error) => {
  console.error(String(error && error.stack || error));
  process.exit(1);
});
