// Debian's Chromium started as the Windows program asks its engine to start:
// the same switches and language, the program's scripts added to every frame
// before the page's own, and the player's host answered by the program's own
// code (the qz_player_answer helper, built from the source its request
// handler uses).
"use strict";
const { spawnSync } = require("child_process");
const { chromium } = require("playwright-core");

// The engine's switches as the program gives them, on a headless Chromium
// that talks to no one but the test's servers.
function switches(ask) {
  return [
    "--no-sandbox", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-quic", `--lang=${ask.language}`,
    ...ask.arguments.split(" ").filter(Boolean),
  ];
}

// The player's host answered by the program's own code (the helper built
// from it), as the program's request handler does.
function answerPlayerHost(config, served) {
  return async (route) => {
    const address = new URL(route.request().url());
    const run = spawnSync(config.player_answer, [config.player_folder, address.pathname + address.search],
                          { maxBuffer: 1 << 28 });
    const out = run.stdout;
    const end = out.indexOf(10);
    const head = JSON.parse(out.subarray(0, end).toString());
    served.push({ path: address.pathname, status: head.status, headers: head.headers });
    await route.fulfill({ status: head.status, headers: head.headers, body: out.subarray(end + 1) });
  };
}

// Chromium as the Windows program's engine would run: `config` names the
// program's requests (ask), the profile folder, the helper and the player's
// folder. With `bare`, the program's scripts are left out: the page brings
// the player itself.
async function startEngine(config, { bare = false } = {}) {
  const ask = config.ask;
  const context = await chromium.launchPersistentContext(config.profile, {
    executablePath: config.chromium,
    headless: true,
    args: switches(ask),
    // The engine blocks pop-ups nobody clicked for, as Chromium does.
    ignoreDefaultArgs: ["--disable-popup-blocking"],
    locale: ask.language,
    env: { ...process.env, LANGUAGE: ask.language },
    viewport: { width: 1064, height: 632 },
  });
  const served = [];
  const popups = [];
  context.on("page", (page) => popups.push(page.url()));
  // Every frame's document gets the program's scripts before its own.
  if (!bare) for (const script of ask.scripts) await context.addInitScript({ content: script });
  await context.addInitScript({ content: `document.addEventListener("qz-flash-blocked", () => { window.__qzBlocked = (window.__qzBlocked || 0) + 1; });` });
  await context.route(`https://${ask.host}/**`, answerPlayerHost(config, served));
  return { context, served, popups };
}

module.exports = { startEngine };
