// The board's page in a real browser: Debian's chromium, headless, driven by playwright-core.
// Each test drags a job as a person would (mouse, or a finger through touch events) and checks
// the saved files through tervalo-inspect, which reads them as a desktop board's start-up does.
//
// Run by ctest (label "web") with the programs and the browser named in the environment:
// TERVALO_SERVER_PROGRAM, TERVALO_SHARE_PROGRAM, TERVALO_INSPECT_PROGRAM, TERVALO_WEB_ROOT,
// TERVALO_CHROMIUM, TERVALO_BOARD_PROGRAM (the desktop board, which makes the work sheets). It fails, never skips, when one of them is missing.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { openPage, pick, mouseDrag, laneHas, need, serving, stop } from "./page_driver.mjs";

const SERVER = need("TERVALO_SERVER_PROGRAM");
const SHARE = need("TERVALO_SHARE_PROGRAM");
const INSPECT = need("TERVALO_INSPECT_PROGRAM");
const WEB_ROOT = need("TERVALO_WEB_ROOT");
const CHROMIUM = need("TERVALO_CHROMIUM");
const BOARD = need("TERVALO_BOARD_PROGRAM");

const SMB_MOUNT = process.env.TERVALO_TEST_SMB_MOUNT;
let dir, stateDir, env, secondEnv, server, url, browser;
const servers = [];

// The board as a desktop board's start-up reads it from the files: a job shows on a mechanic's
// list only when his schedule file lists it and its invoice record is marked for him.
function savedBoard() {
  const out = execFileSync(INSPECT, ["board", "--json"], { env, encoding: "latin1" });
  const board = JSON.parse(out);
  const lists = new Map();
  for (const m of board.mechanics) lists.set(String(m.number), m.rows.map(r => jobNumberOf(r.text)));
  return { unassigned: board.unassigned.map(r => jobNumberOf(r.text)), lists };
}

// The job number of a job text: the number just before its first line feed.
function jobNumberOf(text) {
  const first = text.split("\n")[0];
  return Number(first.slice(-5).match(/(\d+)\s*$/)[1]);
}

function scheduleFile(mechanic) {
  const find = d => {
    for (const entry of readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, entry.name);
      if (entry.isDirectory()) { const r = find(p); if (r) return r; }
      if (entry.name.toUpperCase() === `SCHEDULE.${mechanic}`) return p;
    }
    return null;
  };
  return find(path.join(dir, "unc"));
}

// A server on the company, as one workstation of the shop; resolves when it serves.
async function startServer(serverEnv = env, more = []) {
  const proc = spawn(SERVER, ["--port", "0", "--web", WEB_ROOT, "--check-ms", "200", "--sheet-program", BOARD, ...more], { env: serverEnv, stdio: ["ignore", "pipe", "inherit"] });
  servers.push(proc);
  return { proc, url: await serving(proc) };
}

before(async () => {
  // Over SMB (the smb tests) the company lies on the first mount, and a second workstation reaches
  // the same folder through the second mount.
  dir = mkdtempSync(path.join(SMB_MOUNT || tmpdir(), "tervalo-web-"));
  execFileSync(SHARE, ["demo", dir]);
  // The user's own configuration folder is left empty, so that the company's file in TMPDIR is read.
  const config = path.join(dir, "config");
  env = { ...process.env, TERVALO_UNC_ROOT: path.join(dir, "unc"), TMPDIR: path.join(dir, "tmp"), XDG_CONFIG_HOME: config };
  const second = SMB_MOUNT ? path.join(process.env.TERVALO_TEST_SMB_MOUNT_2, path.relative(SMB_MOUNT, dir)) : dir;
  secondEnv = { ...process.env, TERVALO_UNC_ROOT: path.join(second, "unc"), TMPDIR: path.join(second, "tmp"), XDG_CONFIG_HOME: config };
  // The servers' own state (accounts, the log of moves) stays on this machine, never on the share.
  // The page's own tests run without accounts; the sign-in test gives a server accounts of its own.
  stateDir = mkdtempSync(path.join(tmpdir(), "tervalo-state-"));
  ({ proc: server, url } = await startServer(env, ["--accounts", path.join(stateDir, "no-accounts")]));
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ["--no-sandbox"] });
});

after(async () => {
  if (browser) await browser.close();
  for (const proc of servers) {
    if (proc.exitCode !== null) continue;
    assert.equal(await stop(proc), 0, "the server stops cleanly on SIGTERM (and AddressSanitizer found nothing)");
  }
  if (dir) rmSync(dir, { recursive: true, force: true });
  if (stateDir) rmSync(stateDir, { recursive: true, force: true });
});

const openBoard = (options = {}, address = url) => openPage(browser, address, options);

test("a mouse drag gives a job to a mechanic, saved in his list and the job's mark", async () => {
  const page = await openBoard();
  const { job, number, lane, mechanic } = await pick(page, 0);
  await mouseDrag(page, job, lane);
  await laneHas(page, mechanic, number);
  const saved = savedBoard();
  assert.equal(saved.lists.get(mechanic)[0], number, "first on the mechanic's saved list");
  assert.ok(!saved.unassigned.includes(number), "no longer unassigned in the invoice file");
  assert.match(readFileSync(scheduleFile(mechanic), "latin1"), new RegExp(`Job: +${number}\\t`));
  await page.context().close();
});

test("a lane's Sheet link brings the mechanic's work sheet as a PDF, with the job just given him", async () => {
  const page = await openBoard();
  const { job, number, lane, mechanic } = await pick(page, 1);
  await mouseDrag(page, job, lane);
  await laneHas(page, mechanic, number);
  const sheet = page.context().waitForEvent("response", r => r.url().includes(`/api/sheets/${mechanic}?`), { timeout: 120000 });
  await lane.locator("a.sheet").click();
  const res = await sheet;
  assert.equal(res.status(), 200);
  assert.equal(res.headers()["content-type"], "application/pdf");
  // The browser shows the document in its own viewer; the same address asked again gives its bytes.
  const pdf = await page.request.get(res.url());
  const text = execFileSync("pdftotext", ["-layout", "-", "-"], { input: await pdf.body(), encoding: "latin1" });
  assert.match(text, new RegExp(`Job: ${number}\\b`), text);
  await page.context().close();
});

test("a touch drag on the grip gives a job to a mechanic", async () => {
  const page = await openBoard({ hasTouch: true });
  const { job, number, lane, mechanic } = await pick(page, 1);
  const grip = await job.locator(".grip").boundingBox();
  const to = await lane.locator(".rows").boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
  const [x0, y0] = [grip.x + grip.width / 2, grip.y + grip.height / 2];
  const [x1, y1] = [to.x + to.width / 2, to.y + to.height - 5];
  await touch("touchStart", x0, y0);
  for (let i = 1; i <= 12; ++i) await touch("touchMove", x0 + ((x1 - x0) * i) / 12, y0 + ((y1 - y0) * i) / 12);
  await touch("touchEnd", x1, y1);
  await laneHas(page, mechanic, number);
  const saved = savedBoard();
  assert.ok(saved.lists.get(mechanic).includes(number), "on the mechanic's saved list");
  assert.ok(!saved.unassigned.includes(number));
  await page.context().close();
});

test("a move in one window shows in another within moments", async () => {
  const a = await openBoard();
  const b = await openBoard();
  const { job, number, lane, mechanic } = await pick(a, 2);
  let dropped = 0;
  await mouseDrag(a, job, lane, () => { dropped = Date.now(); });
  await laneHas(b, mechanic, number);
  const seen = Date.now() - dropped;
  console.log(`# the other window showed the move ${seen} ms after the drop`);
  assert.ok(savedBoard().lists.get(mechanic).includes(number));
  await a.context().close();
  await b.context().close();
});

test("a move served by one workstation shows on a page of another workstation's server", async () => {
  const other = await startServer(secondEnv);
  const a = await openBoard();
  const b = await openBoard({}, other.url);
  const { job, number, lane, mechanic } = await pick(a, 3);
  let dropped = 0;
  await mouseDrag(a, job, lane, () => { dropped = Date.now(); });
  await laneHas(b, mechanic, number);
  console.log(`# the other workstation's page showed the move ${Date.now() - dropped} ms after the drop`);
  await a.context().close();
  await b.context().close();
});

test("keys reorder a list and Undo takes the window's moves back, in the saved files", async () => {
  const page = await openBoard();
  const lane = page.locator("#mechanics .lane").nth(4);
  const mechanic = await lane.getAttribute("data-lane");
  const before = savedBoard().lists.get(mechanic);
  assert.ok(before.length >= 2, "a list of two jobs or more to reorder");
  await lane.locator(".job").first().focus();
  await page.keyboard.press("Control+ArrowDown");
  const swapped = [before[1], before[0], ...before.slice(2)];
  await page.waitForFunction(([m, first]) => {
    const el = document.querySelector(`.lane[data-lane="${m}"]`);
    return el && el.laneData.jobs[0].job === first;
  }, [mechanic, swapped[0]], { timeout: 10000 });
  assert.deepEqual(savedBoard().lists.get(mechanic), swapped);

  await page.click("#undo");
  await page.waitForFunction(([m, first]) => {
    const el = document.querySelector(`.lane[data-lane="${m}"]`);
    return el && el.laneData.jobs[0].job === first;
  }, [mechanic, before[0]], { timeout: 10000 });
  assert.deepEqual(savedBoard().lists.get(mechanic), before);
  await page.context().close();
});

test("Ctrl+Right gives a job to the first mechanic and Ctrl+Left sends it back, the keys staying on it", async () => {
  const page = await openBoard();
  const { job, number } = await pick(page, 0);
  const first = await page.locator("#mechanics .lane").first().getAttribute("data-lane");
  const focused = () => page.evaluate(() => document.activeElement.dataset.number);
  await job.focus();
  await page.keyboard.press("Control+ArrowRight");
  await laneHas(page, first, number);
  assert.ok(savedBoard().lists.get(first).includes(number), "on the first mechanic's saved list");
  await page.waitForFunction(n => document.activeElement.dataset.number === String(n), number, { timeout: 10000 });
  await page.keyboard.press("Control+ArrowLeft");
  await laneHas(page, "unassigned", number);
  assert.ok(savedBoard().unassigned.includes(number), "back among the saved unassigned jobs");
  assert.equal(await focused(), String(number));
  await page.context().close();
});

test("a drag from a view that is out of date is refused, named, and the saved files stay", async () => {
  // This window hears of no change (its event stream is cut), so it still shows the job unassigned
  // after another window gave it to a mechanic.
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.route("**/api/events", route => route.abort());
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('.lane[data-lane="unassigned"] .job');
  const { job, number, lane, mechanic } = await pick(page, 0);
  const elsewhere = await page.locator("#mechanics .lane").nth(1).getAttribute("data-lane");
  const given = await fetch(new URL("/api/move", url), {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Tervalo-User": "another-window" },
    body: JSON.stringify({ job: number, from: "unassigned", to: Number(elsewhere) }),
  });
  assert.equal(given.status, 200);
  const saved = savedBoard();

  await mouseDrag(page, job, lane);
  const bar = page.locator("#notices.error");
  await bar.waitFor({ timeout: 10000 });
  assert.match(await bar.textContent(), new RegExp(`Job ${number} is not on the unassigned jobs`));
  await page.click("#dismiss");
  await bar.waitFor({ state: "hidden", timeout: 10000 });
  await laneHas(page, elsewhere, number);  // the page then shows the board as it is
  assert.deepEqual(savedBoard(), saved, "the refused drag wrote nothing");
  assert.ok(!saved.lists.get(mechanic).includes(number));
  await context.close();
});

// A server of its own with accounts on the same company: each role signs in on the sign-in page
// and sees what its rules allow; the server refuses what the page hides.
test("with accounts, each role signs in and sees what it may", async () => {
  const accounts = path.join(stateDir, "signin", "accounts");
  const user = (args, input) =>
    execFileSync(SERVER, ["--accounts", accounts, "user", ...args], { env, input, encoding: "utf8" });
  const [mechanic, another] = [...savedBoard().lists.keys()];
  user(["add", "anna", "--role", "writer"], "anna-password-1\n");
  user(["add", "dave", "--role", "mechanic", "--mechanic", mechanic], "dave-password-1\n");
  const token = user(["add", "floor-tv", "--role", "screen"]).match(/#screen=([0-9a-f]{64})/)[1];
  const signed = await startServer(env, ["--accounts", accounts]);

  const signIn = async (name, password) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.goto(signed.url);
    await page.waitForURL(/signin\.html$/);
    await page.fill("#name", name);
    await page.fill("#password", password);
    await page.click("button[type=submit]");
    return page;
  };

  const wrong = await signIn("anna", "not-her-password");
  await wrong.locator("#message", { hasText: "The name or the password is wrong." }).waitFor({ timeout: 10000 });
  await wrong.context().close();

  // The writer: every lane, the controls, and a drag that is saved.
  const writer = await signIn("anna", "anna-password-1");
  await writer.waitForSelector('.lane[data-lane="unassigned"] .job');
  assert.equal(await writer.textContent("#account"), "anna (writer)");
  assert.ok(await writer.isVisible("#undo"));
  const { job, number, lane, mechanic: to } = await pick(writer, 0);
  await mouseDrag(writer, job, lane);
  await laneHas(writer, to, number);
  assert.ok(savedBoard().lists.get(to).includes(number), "the writer's drag is saved");

  // The mechanic: his own list alone, no controls; a drag moves nothing, and a move sent by hand
  // with the page's own CSRF token is refused.
  const dave = await signIn("dave", "dave-password-1");
  await dave.waitForSelector(`.lane[data-lane="${mechanic}"]`);
  assert.equal(await dave.locator(".lane").count(), 1, "only his own list");
  assert.ok(!(await dave.isVisible("#undo")));
  const saved = savedBoard();
  const refused = await dave.evaluate(async ([from, jobNumber]) => {
    const res = await fetch("/api/move", { method: "POST", headers: { "Content-Type": "application/json", "X-Tervalo-CSRF": state.session.csrf },
                                           body: JSON.stringify({ job: jobNumber, from: Number(from), to: "unassigned" }) });
    return res.status;
  }, [mechanic, saved.lists.get(mechanic)[0] || 1]);
  assert.equal(refused, 403);
  assert.deepEqual(savedBoard(), saved, "nothing of the mechanic's move was written");
  assert.equal(await dave.evaluate(async lane => (await fetch("/api/lists/" + lane)).status, another), 403,
               "another mechanic's list is refused");

  // The screen: signed in by the token its address carries; every lane, no controls.
  const screen = await (await browser.newContext({ viewport: { width: 1920, height: 1080 } })).newPage();
  await screen.goto(new URL("signin.html#screen=" + token, signed.url).href);
  await screen.waitForSelector('.lane[data-lane="unassigned"] .job');
  assert.equal(await screen.textContent("#account"), "floor-tv (screen)");
  assert.ok(!(await screen.isVisible("#undo")));

  // Signing out ends the session: the board is refused to that browser afterwards.
  await writer.click("#signout");
  await writer.waitForURL(/signin\.html$/);
  assert.equal(await writer.evaluate(async () => (await fetch("/api/board")).status), 401);
  for (const page of [writer, dave, screen]) await page.context().close();
});
