// The board's other views in a real browser (Debian's chromium, headless, through playwright-core):
// the mechanic's phone at 390x844 with touch, the shop-floor screen at 1920x1080 (99 mechanics
// paged by itself, everything fitted without scrolling, a restarted server found again without a
// hand on it), and the admin's page of accounts. All on servers with accounts.
//
// Run by ctest (label "web") with the environment board_page_test.mjs has; it fails, never skips,
// when a program or the browser is missing.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { mouseDrag, need, serving, stop } from "./page_driver.mjs";

const SERVER = need("TERVALO_SERVER_PROGRAM");
const SHARE = need("TERVALO_SHARE_PROGRAM");
const WEB_ROOT = need("TERVALO_WEB_ROOT");
const CHROMIUM = need("TERVALO_CHROMIUM");
const BOARD = need("TERVALO_BOARD_PROGRAM");

const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
const DESK = { viewport: { width: 1366, height: 768 } };
const TV = { viewport: { width: 1920, height: 1080 } };

let dir, accounts, demoEnv, largeEnv, demo, browser, screenToken, mechanicLane;
const servers = [];

// A company that tervalo-share makes (`kind` with its arguments) in the test's folder, and the
// environment that points the programs at it.
function company(kind, ...args) {
  const base = path.join(dir, kind);
  execFileSync(SHARE, [kind, base, ...args]);
  return { ...process.env, TERVALO_UNC_ROOT: path.join(base, "unc"), TMPDIR: path.join(base, "tmp"),
           XDG_CONFIG_HOME: path.join(dir, "config") };
}

// A server on a company with the test's accounts; resolves when it serves.
async function startServer(env, port = 0) {
  const proc = spawn(SERVER, ["--port", String(port), "--web", WEB_ROOT, "--check-ms", "200", "--sheet-program", BOARD,
                              "--accounts", accounts], { env, stdio: ["ignore", "pipe", "inherit"] });
  servers.push(proc);
  return { proc, url: await serving(proc) };
}

const user = (args, input) => execFileSync(SERVER, ["--accounts", accounts, "user", ...args], { input, encoding: "utf8" });

// Another page's session, signed in through the API: its cookie and CSRF token.
async function apiSignIn(url, name, password) {
  const res = await fetch(new URL("/api/signin", url), { method: "POST", headers: { "Content-Type": "application/json" },
                                                         body: JSON.stringify({ name, password }) });
  assert.equal(res.status, 200, await res.clone().text());
  return { cookie: res.headers.get("set-cookie").split(";")[0], csrf: (await res.json()).csrf };
}

async function apiCall(url, who, method, where, body) {
  const headers = { Cookie: who.cookie };
  if (method !== "GET") Object.assign(headers, { "Content-Type": "application/json", "X-Tervalo-CSRF": who.csrf });
  const res = await fetch(new URL(where, url), { method, headers, body: body && JSON.stringify(body) });
  return { status: res.status, data: await res.json() };
}

// Signs in on the sign-in page in a browser window of its own, as a person types it.
async function signIn(url, name, password, options) {
  const page = await (await browser.newContext(options)).newPage();
  await page.goto(url);
  await page.waitForURL(/signin\.html/);
  await page.fill("#name", name);
  await page.fill("#password", password);
  await page.click("button[type=submit]");
  return page;
}

const openJobs = lane => lane.jobs.filter(j => !j.hidden && !j.finished).map(j => j.job);

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), "tervalo-views-"));
  accounts = path.join(dir, "state", "accounts");
  demoEnv = company("demo");
  // 99 mechanics with 20 jobs each, and unassigned jobs beside them.
  largeEnv = company("large", "2200", "1", "0");
  user(["add", "anna", "--role", "writer"], "anna-password-1\n");
  user(["add", "boss", "--role", "admin"], "boss-password-1\n");
  screenToken = user(["add", "floor-tv", "--role", "screen"]).match(/#screen=([0-9a-f]{64})/)[1];
  demo = await startServer(demoEnv);
  // The mechanic's account is for a list with two open jobs or more.
  const anna = await apiSignIn(demo.url, "anna", "anna-password-1");
  const board = (await apiCall(demo.url, anna, "GET", "/api/board")).data;
  mechanicLane = board.lanes.find(l => l.id !== "unassigned" && openJobs(l).length >= 2);
  user(["add", "dave", "--role", "mechanic", "--mechanic", String(mechanicLane.id)], "dave-password-1\n");
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ["--no-sandbox"] });
});

after(async () => {
  if (browser) await browser.close();
  for (const proc of servers) {
    assert.equal(await stop(proc), 0, "the server stops cleanly on SIGTERM (and AddressSanitizer found nothing)");
  }
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("a mechanic's phone shows his own list in big type, the next job first, its card on a tap, his work sheet, and a writer's move live", async () => {
  const phone = await signIn(demo.url, "dave", "dave-password-1", PHONE);
  await phone.waitForSelector(".phone-list .job");
  const mechanic = String(mechanicLane.id);
  const open = openJobs(mechanicLane);
  assert.deepEqual(await phone.$$eval(".lane", els => els.map(e => e.dataset.lane)), [mechanic], "his own list alone");
  const shown = await phone.$$eval(".phone-list .job", els => els.map(e => Number(e.dataset.number)));
  assert.deepEqual(shown.slice(0, open.length), open, "the open jobs in the list's order");
  const marked = await phone.$$eval(".phone-list .job.next", els => els.map(e => [Number(e.dataset.number), e.innerText]));
  assert.equal(marked.length, 1, "one next job");
  assert.equal(marked[0][0], open[0], "the first open job is the next");
  assert.match(marked[0][1], /^next\b/i);

  // Only what a mechanic may use, each big enough for a finger, in type big enough to read; nothing
  // wider than the phone.
  const controls = await phone.$$eval("button, a[href], input, select, textarea", els => els.filter(e => e.checkVisibility()).map(e => {
    const box = e.getBoundingClientRect();
    return { what: e.id || e.className, width: box.width, height: box.height, font: parseFloat(getComputedStyle(e).fontSize) };
  }));
  for (const c of controls) {
    assert.ok(["job", "job next", "phone-sheet", "signout"].includes(c.what), `no control that changes the board: ${c.what}`);
    assert.ok(c.width >= 44 && c.height >= 44, `${c.what} is ${c.width}x${c.height} px, less than a finger's 44`);
    assert.ok(c.font >= 16, `${c.what} is in ${c.font} px type`);
  }
  assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= innerWidth), "nothing wider than the phone");

  await phone.tap(`.phone-list .job[data-number="${open[1]}"]`);
  const card = phone.locator("dialog#card[open]");
  await card.waitFor({ timeout: 10000 });
  assert.match(await card.locator("h2").textContent(), new RegExp(`Job: ${open[1]}\\b`));
  assert.ok(await card.evaluate(d => d.scrollWidth <= d.clientWidth && d.getBoundingClientRect().right <= innerWidth),
            "the card fits the phone's width");
  await phone.tap("dialog#card .close");
  await card.waitFor({ state: "hidden", timeout: 10000 });

  const link = phone.locator("a.phone-sheet");
  assert.equal(await link.textContent(), "My work sheet (PDF)");
  const answered = phone.context().waitForEvent("response", r => r.url().includes(`/api/sheets/${mechanic}`), { timeout: 120000 });
  await link.tap();
  const sheet = await answered;
  assert.equal(sheet.status(), 200);
  assert.equal(sheet.headers()["content-type"], "application/pdf");
  const pdf = await phone.request.get(sheet.url(), { timeout: 120000 });
  const text = execFileSync("pdftotext", ["-layout", "-", "-"], { input: await pdf.body(), encoding: "latin1" });
  assert.match(text, new RegExp(`Job: ${open[0]}\\b`), text);

  // A writer on her own page drags a job to the top of his list: it reaches the phone as the next.
  const writer = await signIn(demo.url, "anna", "anna-password-1", DESK);
  await writer.waitForSelector('#board .lane[data-lane="unassigned"] .job');
  const job = writer.locator('#board .lane[data-lane="unassigned"] .job').first();
  const number = Number(await job.getAttribute("data-number"));
  const lane = writer.locator(`#board .lane[data-lane="${mechanic}"]`);
  await lane.scrollIntoViewIfNeeded();
  await mouseDrag(writer, job, lane);
  await phone.waitForFunction(n => {
    const first = document.querySelector(".phone-list .job");
    return first && Number(first.dataset.number) === n && first.classList.contains("next");
  }, number, { timeout: 10000 });
  assert.equal(await phone.locator(".phone-list .job.next").count(), 1);
  await phone.context().close();
  await writer.context().close();
});

// What the screen shows must fit it: nothing past the viewport or scrolled, no job cut in part, a
// lane's jobs shown and its "+N more" adding up to its jobs, its count the board's, the legend
// there, and no control at all.
async function checkFitted(screen) {
  const fit = await screen.evaluate(() => {
    const visible = [...document.querySelectorAll("body *")].filter(e => e.checkVisibility());
    const lanes = [...document.querySelectorAll("#screen .lane")].map(el => {
      const rows = el.querySelector(".rows");
      const more = el.querySelector(".more");
      return { lane: el.dataset.lane, jobs: el.querySelectorAll(".job").length, count: el.querySelector(".count").textContent,
               more: more ? Number(more.textContent.match(/^\+(\d+) more$/)[1]) : 0,
               total: el.laneData.jobs.filter(j => !j.hidden).length, openCount: String(el.laneData.count),
               cut: rows.scrollHeight > rows.clientHeight };
    });
    return {
      size: [document.documentElement.scrollWidth, document.documentElement.scrollHeight, innerWidth, innerHeight],
      beyond: visible.filter(e => { const r = e.getBoundingClientRect(); return r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5; })
                     .map(e => e.id || e.className || e.tagName),
      controls: visible.filter(e => e.matches("button, input, select, textarea, a[href]")).map(e => e.outerHTML.slice(0, 80)),
      legend: document.querySelectorAll("#legend li").length,
      lanes,
    };
  });
  const [width, height, viewWidth, viewHeight] = fit.size;
  assert.ok(width <= viewWidth && height <= viewHeight, `the page is ${width}x${height} in a ${viewWidth}x${viewHeight} screen`);
  assert.deepEqual(fit.beyond, [], "elements past the screen's edge");
  assert.deepEqual(fit.controls, [], "controls on the screen");
  assert.ok(fit.legend > 0, "the priority legend");
  for (const lane of fit.lanes) {
    assert.equal(lane.jobs + lane.more, lane.total, `lane ${lane.lane}: its jobs shown and "+${lane.more} more"`);
    assert.ok(lane.jobs > 0 || lane.total === 0, `lane ${lane.lane} shows none of its ${lane.total} jobs`);
    assert.ok(!lane.cut, `lane ${lane.lane} cuts a job in part`);
    assert.equal(lane.count, lane.openCount, `lane ${lane.lane}'s count`);
  }
  return fit;
}

async function openScreen(url, { clock = false } = {}) {
  const screen = await (await browser.newContext(TV)).newPage();
  if (clock) await screen.clock.install();
  await screen.goto(new URL("signin.html#screen=" + screenToken, url).href);
  await screen.waitForSelector("#screen .lane .job");
  return screen;
}

const screenPage = screen => screen.evaluate(() => ({
  label: document.getElementById("screen-page").checkVisibility() ? document.getElementById("screen-page").textContent : "",
  lanes: [...document.querySelectorAll("#screen .lane")].map(el => el.dataset.lane),
}));

test("the screen fits 99 mechanics' lanes a page at a time and turns the pages by itself", async () => {
  const large = await startServer(largeEnv);
  const anna = await apiSignIn(large.url, "anna", "anna-password-1");
  const mechanics = (await apiCall(large.url, anna, "GET", "/api/board")).data.lanes.slice(1).map(l => String(l.id));
  assert.equal(mechanics.length, 99);
  const screen = await openScreen(large.url, { clock: true });
  const first = await screenPage(screen);
  const perPage = first.lanes.length - 1;
  assert.ok(perPage >= 20, `${perPage} mechanics on a page of 1920x1080`);
  const pages = Math.ceil(99 / perPage);
  assert.equal(first.label, `Page 1 of ${pages}`);
  assert.deepEqual(first.lanes, ["unassigned", ...mechanics.slice(0, perPage)]);
  const fit = await checkFitted(screen);
  assert.ok(fit.lanes.some(l => l.more > 0), "lanes of 20 jobs are cut, with how many more");

  await screen.clock.fastForward(15000);
  await screen.waitForFunction(label => document.getElementById("screen-page").textContent === label, `Page 2 of ${pages}`,
                               { timeout: 10000 });
  assert.deepEqual((await screenPage(screen)).lanes, ["unassigned", ...mechanics.slice(perPage, 2 * perPage)]);
  await checkFitted(screen);
  await screen.context().close();
});

test("the screen finds a restarted server again by itself and shows the moves made since", async () => {
  const first = await startServer(demoEnv);
  const screen = await openScreen(first.url);
  const before = await screenPage(screen);
  assert.equal(before.label, "", "the demo's 11 mechanics on one page");
  await checkFitted(screen);

  // The server stops, and comes back on the same port with every session forgotten.
  assert.equal(await stop(first.proc), 0);
  const banner = screen.locator("#connection");
  await banner.waitFor({ state: "visible", timeout: 10000 });
  assert.equal(await banner.textContent(), "Connection lost — reconnecting…");
  const again = await startServer(demoEnv, Number(new URL(first.url).port));
  await banner.waitFor({ state: "hidden", timeout: 60000 });

  const anna = await apiSignIn(again.url, "anna", "anna-password-1");
  const board = (await apiCall(again.url, anna, "GET", "/api/board")).data;
  const job = board.lanes[0].jobs[0].job;
  const to = board.lanes[1];
  const moved = await apiCall(again.url, anna, "POST", "/api/move",
                              { job, from: "unassigned", to: to.id, before: to.jobs.length ? to.jobs[0].job : null });
  assert.equal(moved.status, 200, JSON.stringify(moved.data));
  await screen.waitForSelector(`#screen .lane[data-lane="${to.id}"] .job[data-number="${job}"]`, { timeout: 10000 });
  await checkFitted(screen);
  await screen.context().close();
  // Left running, it would see the other tests' moves as another workstation's and log them in
  // the log of moves it shares with the demo's server.
  assert.equal(await stop(again.proc), 0);
});

test("an admin adds a mechanic's account on the admin page, which signs in, and removes it, which then cannot; a writer is refused the admin API", async () => {
  const adminPage = await signIn(demo.url, "boss", "boss-password-1", DESK);
  await adminPage.click("#admin");
  await adminPage.waitForSelector('#accounts tr[data-account="boss"]');
  const anna = await apiSignIn(demo.url, "anna", "anna-password-1");
  const board = (await apiCall(demo.url, anna, "GET", "/api/board")).data;
  const number = board.lanes.find(l => l.id !== "unassigned" && l.id !== mechanicLane.id).id;

  await adminPage.fill("#add-name", "eve");
  await adminPage.selectOption("#add-role", "mechanic");
  await adminPage.fill("#add-mechanic", String(number));
  await adminPage.fill("#add-password", "eve-password-1");
  await adminPage.click("#add button[type=submit]");
  const row = adminPage.locator('#accounts tr[data-account="eve"]');
  await row.waitFor({ timeout: 10000 });
  assert.match(await row.textContent(), new RegExp(`mechanic${number} · `));

  const eve = await signIn(demo.url, "eve", "eve-password-1", PHONE);
  await eve.waitForSelector(`.phone-list[data-lane="${number}"]`);

  await row.locator('button[name="remove"]').click();
  await adminPage.click('#remove-form button[type="submit"]');
  await row.waitFor({ state: "detached", timeout: 10000 });
  const hers = await eve.context().request.get(new URL("/api/lists/" + number, demo.url).href);
  assert.equal(hers.status(), 401, "her session ended");
  const refused = await signIn(demo.url, "eve", "eve-password-1", PHONE);
  await refused.locator("#message", { hasText: "The name or the password is wrong." }).waitFor({ timeout: 10000 });

  // The log of moves, newest first: a writer's move just made heads it.
  const job = board.lanes[0].jobs[0].job;
  assert.equal((await apiCall(demo.url, anna, "POST", "/api/move", { job, from: "unassigned", to: number })).status, 200);
  await adminPage.click('#moves-filter button[type="submit"]');
  await adminPage.waitForFunction(n => {
    const top = document.querySelector("#moves tbody tr");
    return top && top.cells[3].textContent === String(n);
  }, job, { timeout: 10000 });
  assert.deepEqual(await adminPage.$$eval("#moves tbody tr:first-child td", tds => [tds[1].textContent, tds[6].textContent]),
                   ["anna", "saved"]);

  // A writer has no link to the page, the API refuses her and changes nothing, and the page says why.
  const writer = await signIn(demo.url, "anna", "anna-password-1", DESK);
  await writer.waitForSelector("#board .lane .job");
  assert.ok(!(await writer.isVisible("#admin")));
  const accountsBefore = readFileSync(accounts, "utf8");
  const statuses = await writer.evaluate(async () => {
    const list = await fetch("/api/accounts");
    const add = await fetch("/api/accounts", {
      method: "POST", headers: { "Content-Type": "application/json", "X-Tervalo-CSRF": state.session.csrf },
      body: JSON.stringify({ name: "mallory", role: "admin", password: "mallory-pass-1" }) });
    return [list.status, add.status];
  });
  assert.deepEqual(statuses, [403, 403]);
  assert.equal(readFileSync(accounts, "utf8"), accountsBefore, "the accounts file as it was");
  await writer.goto(new URL("admin.html", demo.url).href);
  await writer.locator("#message", { hasText: "Only an admin's account" }).waitFor({ timeout: 10000 });
  assert.ok(!(await writer.isVisible("#accounts")));
  for (const page of [adminPage, eve, refused, writer]) await page.context().close();
});
