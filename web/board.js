// The schedule board in the browser: lanes drawn from /api/board, jobs dragged with the mouse or
// a finger (pointer events), each drop sent to the server as one move that it saves at once. The
// page keeps no state of its own: after every move, and whenever the event stream says the board
// changed, it draws the board the server sends.
//
// With accounts the page first asks who is signed in (/api/session): without a session it goes to
// the sign-in page; a mechanic's account sees its own list (/api/lists/N); only a writer's gets the
// controls that change the board. The server refuses whatever a role may not do: this only hides.
//
// The page has three views of the board: the lanes (this file), a phone's single list
// (phone.js: a mechanic's own, or any list on a narrow page) and the shop-floor screen's
// (screen.js: every lane fitted to the screen, paged by itself).
"use strict";

const ROW_HEIGHT = 82;       // px of one job (5 lines), the same for every row: lanes draw only what shows
const DRAG_THRESHOLD = 5;    // px the pointer moves before a press becomes a drag

const state = {
  board: null,
  version: 0,
  user: pageId(),
  drag: null,
  loading: null,
  dismissed: null,   // the notices the user dismissed
  focusAfter: null,  // the job the keys moved: { lane, job }
  session: { accounts: false },  // who is signed in, and the CSRF token every change carries
  view: "board",     // "board", "phone" or "screen": see viewOf
  signingIn: null,   // a screen's sign-in by its token under way
};

// A page this narrow (a phone) shows one list at a time, as a mechanic's phone does.
const NARROW = window.matchMedia("(max-width: 600px)");

// Which view of the board this page shows: the screen's for a shop-floor screen, a phone's for a
// mechanic (he has one list) and on a narrow page, else the lanes.
function viewOf() {
  if (state.session.role === "screen") return "screen";
  if (state.session.role === "mechanic" || NARROW.matches) return "phone";
  return "board";
}

// Whether this page may change the board: without accounts (this machine only), or a writer.
function canMove() { return !state.session.accounts || state.session.role === "writer"; }
function boardPath() {
  return state.session.role === "mechanic" ? "/api/lists/" + state.session.mechanic : "/api/board";
}

// Each tab names itself to the server, which keeps the undo steps of each name.
function pageId() {
  let id = sessionStorage.getItem("tervalo-page");
  if (!id) {
    id = (crypto.randomUUID ? crypto.randomUUID() : String(Math.random()).slice(2)).replace(/[^A-Za-z0-9_-]/g, "");
    sessionStorage.setItem("tervalo-page", id);
  }
  return id;
}

// One request to the server: { ok, status, data }. A server out of reach answers status 0 (and
// the page looks for it again); a session that ended is signed in again where it can be.
async function api(method, path, body, again = true) {
  const init = { method, headers: { "X-Tervalo-User": state.user } };
  if (state.session.csrf) init.headers["X-Tervalo-CSRF"] = state.session.csrf;
  if (body !== undefined) {
    init.headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(body);
  }
  let res;
  try {
    res = await fetch(path, init);
  } catch (e) {
    connectionLost();
    return { ok: false, status: 0, data: { error: "The server cannot be reached; the page tries again by itself." } };
  }
  // The session ended (idle, too old, signed out elsewhere, the account changed, the server
  // restarted): a screen signs in again by its token and asks once more; others sign in by hand.
  if (res.status === 401 && state.session.accounts && again && await signInAgain()) {
    return api(method, path, body, false);
  }
  let data = {};
  try { data = await res.json(); } catch (e) { data = { error: "The server sent no answer (" + res.status + ")." }; }
  return { ok: res.ok, status: res.status, data };
}

// A shop-floor screen signs in again by the token this browser keeps (signin.js keeps it), with
// no one at hand to type; any other account is sent to the sign-in page. True when signed in.
function signInAgain() {
  const token = state.session.role === "screen" && localStorage.getItem("tervalo-screen");
  if (!token) {
    location.assign("signin.html?ended=1");
    return Promise.resolve(false);
  }
  if (!state.signingIn) {
    state.signingIn = (async () => {
      try {
        const res = await fetch("api/signin", { method: "POST", headers: { "Content-Type": "application/json" },
                                                body: JSON.stringify({ token }) });
        // A token the server no longer knows: the sign-in page says so.
        if (res.status === 401) location.assign("signin.html?ended=1");
        if (!res.ok) return false;
        state.session = await res.json();
        return true;
      } catch (e) {
        connectionLost();
        return false;
      } finally {
        state.signingIn = null;
      }
    })();
  }
  return state.signingIn;
}

// The bar above the board: an error of the last request, or the notices of the board. Notices
// dismissed stay hidden until they change; an error shows until the next request.
function tell(text, error) {
  const bar = document.getElementById("notices");
  document.getElementById("notices-text").textContent = text || "";
  bar.hidden = !text || (!error && text === state.dismissed);
  bar.classList.toggle("error", !!error);
}

function dismissNotices() {
  const bar = document.getElementById("notices");
  if (!bar.classList.contains("error")) state.dismissed = document.getElementById("notices-text").textContent;
  bar.hidden = true;
  bar.classList.remove("error");
}

async function loadBoard() {
  // One load at a time; a change told meanwhile loads again after it.
  if (state.loading) { state.reload = true; return state.loading; }
  state.loading = (async () => {
    try {
      do {
        state.reload = false;
        const res = await api("GET", boardPath());
        // Out of reach (status 0) the banner says so, and the board is read again once back.
        if (res.ok) draw(res.data); else if (res.status) tell(res.data.error, true);
      } while (state.reload);
    } finally {
      state.loading = null;
    }
  })();
  return state.loading;
}

function laneKey(id) { return String(id); }

function draw(board) {
  state.board = board;
  state.version = board.version;
  document.getElementById("caption").textContent = board.caption;
  document.getElementById("status").textContent = board.status;
  const legend = document.getElementById("legend");
  legend.replaceChildren(...board.legend.filter(l => l.name).map(l => {
    const li = document.createElement("li");
    li.textContent = l.name;
    li.style.background = l.color;
    li.style.color = textOn(l.color);
    return li;
  }));
  const told = [...board.notices, ...board.problems].join("\n");
  if (!document.getElementById("notices").classList.contains("error")) tell(told, false);
  if (state.view === "phone") drawPhone(board);
  else if (state.view === "screen") drawScreen(board);
  else drawLanes(board);
  document.body.dataset.version = board.version;
}

// The board view: the unassigned jobs and every mechanic's lane side by side.
function drawLanes(board) {
  const had = focusedJob();
  const unassignedArea = document.getElementById("unassigned-area");
  const mechanics = document.getElementById("mechanics");
  const keep = new Map();
  for (const el of document.querySelectorAll("#board .lane")) keep.set(el.dataset.lane, el.querySelector(".rows").scrollTop);
  const lanes = board.lanes.map(lane => drawLane(lane, keep.get(laneKey(lane.id)) || 0));
  unassignedArea.replaceChildren(lanes[0]);
  mechanics.replaceChildren(...lanes.slice(1));
  for (const el of lanes) el.querySelector(".rows").scrollTop = keep.get(el.dataset.lane) || 0;
  for (const el of lanes) fillRows(el);
  restoreFocus(had);
  document.getElementById("board").setAttribute("aria-busy", "false");
}

// The job that has the keys, to give them back once the lanes are drawn again.
function focusedJob() {
  const el = document.activeElement;
  if (!el || !el.classList.contains("job")) return null;
  return { lane: el.closest(".lane").dataset.lane, job: el.dataset.job };
}

// Gives the keys to a job, brought into view in its list; false when the list does not show it.
function focusJob(want) {
  const laneEl = want && document.querySelector(`#board .lane[data-lane="${want.lane}"]`);
  const index = laneEl ? laneEl.shown.findIndex(j => jobKey(j) === want.job) : -1;
  if (index < 0) return false;
  const rows = laneEl.querySelector(".rows");
  const top = index * ROW_HEIGHT;
  if (top < rows.scrollTop || top + ROW_HEIGHT > rows.scrollTop + rows.clientHeight) {
    rows.scrollTop = Math.max(0, top - ROW_HEIGHT);
  }
  fillRows(laneEl);
  const el = laneEl.querySelector(`.job[data-job="${want.job}"]`);
  if (el) el.focus({ preventScroll: true });
  return !!el;
}

// After the lanes are drawn again the keys stay where they were; after a move by keys they go
// with the moved job to its new list, once the board shows it there.
function restoreFocus(had) {
  if (state.focusAfter && focusJob(state.focusAfter)) {
    state.focusAfter = null;
    return;
  }
  focusJob(had);
}

// "Show All Statuses" shows the finished jobs that sink to the bottom of a mechanic's list; on
// this page only, as the desktop's box is for its own window.
function showAll() { return document.getElementById("show-all").checked; }

// The search: every word must be found in the job's text, letter case aside; jobs that do not
// match are left out of the lanes while the field holds text.
function searchWords() {
  return document.getElementById("search").value.toLowerCase().split(/\s+/).filter(Boolean);
}
function matches(job) {
  const words = searchWords();
  if (!words.length) return true;
  const text = job.lines.join("\n").toLowerCase();
  return words.every(w => text.includes(w));
}
function redraw() {
  if (!state.board) return;
  draw(state.board);
  const words = searchWords();
  const found = words.length ? state.board.lanes.reduce((n, lane) => n + lane.jobs.filter(j => (showAll() || !j.hidden) && matches(j)).length, 0) : null;
  document.getElementById("found").textContent = found === null ? "" : found + (found === 1 ? " job" : " jobs");
}

function textOn(css) {
  const n = parseInt(css.slice(1), 16);
  const lum = 0.299 * (n >> 16) + 0.587 * ((n >> 8) & 255) + 0.114 * (n & 255);
  return lum < 128 ? "#fff" : "#000";
}

function drawLane(lane) {
  const el = document.createElement("div");
  el.className = "lane";
  el.dataset.lane = laneKey(lane.id);
  if (lane.saved === false) el.classList.add("not-saved");
  const h2 = document.createElement("h2");
  h2.textContent = (lane.saved === false ? "\u26A0 " : "") + lane.name + " \u00B7 " + lane.count;
  if (lane.problem) h2.title = lane.problem;
  const head = document.createElement("div");
  head.className = "lane-head";
  head.append(h2);
  if (lane.id !== "unassigned") head.append(sheetLink(lane));
  const rows = document.createElement("div");
  rows.className = "rows";
  rows.setAttribute("role", "list");
  rows.setAttribute("aria-label", lane.name + ", " + lane.count + " jobs");
  const spacer = document.createElement("div");
  spacer.className = "spacer";
  const shown = lane.jobs.filter(j => (showAll() || !j.hidden) && matches(j));
  spacer.style.height = (shown.length * ROW_HEIGHT) + "px";
  rows.appendChild(spacer);
  rows.addEventListener("scroll", () => fillRows(el), { passive: true });
  el.append(head, rows);
  el.laneData = lane;
  el.shown = shown;
  return el;
}

// The mechanic's work sheet as the desktop prints it (80 columns), a PDF the browser shows in a
// tab of its own, from which it prints.
function sheetLink(lane) {
  const a = document.createElement("a");
  a.className = "sheet";
  a.href = "/api/sheets/" + encodeURIComponent(lane.id) + "?columns=80";
  a.target = "_blank";
  a.rel = "noopener";
  a.textContent = "Sheet";
  a.title = "Work sheet of " + lane.name + " (PDF)";
  return a;
}

// Draws the rows of a lane that are in view (and a few around them), so that a lane of thousands
// of jobs scrolls as lightly as one of ten.
function fillRows(laneEl) {
  // A lane scrolled out of sight sideways gets its rows when it comes into view.
  const area = laneEl.parentElement;
  if (area && area.id === "mechanics") {
    const left = laneEl.offsetLeft - area.offsetLeft - area.scrollLeft;
    if (left > area.clientWidth + 300 || left + laneEl.offsetWidth < -300) return;
  }
  const rows = laneEl.querySelector(".rows");
  const spacer = rows.querySelector(".spacer");
  const shown = laneEl.shown;
  const first = Math.max(0, Math.floor(rows.scrollTop / ROW_HEIGHT) - 3);
  const last = Math.min(shown.length, Math.ceil((rows.scrollTop + rows.clientHeight) / ROW_HEIGHT) + 3);
  const have = new Map();
  for (const el of spacer.children) have.set(Number(el.dataset.index), el);
  for (const [index, el] of have) if (index < first || index >= last) el.remove();
  for (let i = first; i < last; ++i) {
    if (have.has(i) && have.get(i).dataset.job === jobKey(shown[i])) continue;
    if (have.has(i)) have.get(i).remove();
    spacer.appendChild(drawJob(laneEl, shown[i], i));
  }
}

function jobKey(job) { return job.job + "/" + job.request; }

function drawJob(laneEl, job, index) {
  const el = document.createElement("pre");
  el.className = "job";
  el.dataset.index = index;
  el.dataset.job = jobKey(job);
  el.dataset.number = job.job;
  el.tabIndex = 0;
  el.setAttribute("role", "listitem");
  el.style.top = (index * ROW_HEIGHT) + "px";
  el.style.background = job.back;
  el.style.color = job.fore;
  el.textContent = job.lines.join("\n");
  const grip = document.createElement("span");
  grip.className = "grip";
  grip.setAttribute("aria-hidden", "true");
  el.prepend(grip);
  el.addEventListener("pointerdown", e => pressJob(e, laneEl, job, el));
  el.addEventListener("keydown", e => keyOnJob(e, laneEl, job));
  return el;
}

// ---- Dragging: one code path for mouse, pen and touch ----

function pressJob(e, laneEl, job, el) {
  // The left button of a mouse; a finger or pen on the grip (elsewhere it scrolls the lane).
  if (e.pointerType === "mouse" && e.button !== 0) return;
  if (e.pointerType !== "mouse" && !e.target.classList.contains("grip")) return;
  if (!canMove() || (job.finished && laneEl.laneData.id !== "unassigned")) {
    state.drag = { click: true, job, laneEl, x: e.clientX, y: e.clientY, pointer: e.pointerId, el, started: false };
  } else {
    state.drag = { job, laneEl, x: e.clientX, y: e.clientY, pointer: e.pointerId, el, started: false };
  }
  el.setPointerCapture(e.pointerId);
  el.addEventListener("pointermove", moveDrag);
  el.addEventListener("pointerup", endDrag);
  el.addEventListener("pointercancel", cancelDrag);
  if (e.pointerType !== "mouse") e.preventDefault();
}

function moveDrag(e) {
  const d = state.drag;
  if (!d || e.pointerId !== d.pointer) return;
  if (!d.started) {
    if (Math.hypot(e.clientX - d.x, e.clientY - d.y) < DRAG_THRESHOLD || d.click) return;
    d.started = true;
    d.el.classList.add("dragging");
    const ghost = d.el.cloneNode(true);
    ghost.id = "ghost";
    ghost.style.top = ghost.style.left = "0";
    document.body.appendChild(ghost);
    d.ghost = ghost;
  }
  d.ghost.style.transform = `translate(${e.clientX + 8}px, ${e.clientY + 8}px)`;
  scrollNearEdges(e.clientX, e.clientY);
  showDropPlace(e.clientX, e.clientY);
}

// A drag near the edge of the mechanics' lanes, or of a lane's rows, scrolls them: a list out of
// sight can be reached without letting go.
function scrollNearEdges(x, y) {
  const EDGE = 40, STEP = 24;
  const area = document.getElementById("mechanics");
  const box = area.getBoundingClientRect();
  if (y >= box.top && y <= box.bottom) {
    if (x > box.right - EDGE) area.scrollLeft += STEP;
    else if (x < box.left + EDGE && x >= box.left) area.scrollLeft -= STEP;
  }
  const place = dropPlaceAt(x, y);
  if (!place) return;
  if (y > place.box.bottom - EDGE) place.rows.scrollTop += STEP;
  else if (y < place.box.top + EDGE) place.rows.scrollTop -= STEP;
}

// The lane under the pointer and the place in it: the index among the shown rows before which the
// job would go. The unassigned jobs keep their sort order, so there the whole lane is the target.
function dropPlaceAt(x, y) {
  const under = document.elementsFromPoint(x, y).find(el => el.classList && el.classList.contains("lane"));
  if (!under) return null;
  const rows = under.querySelector(".rows");
  const box = rows.getBoundingClientRect();
  const index = Math.max(0, Math.min(under.shown.length, Math.round((y - box.top + rows.scrollTop) / ROW_HEIGHT)));
  return { laneEl: under, index, box, rows };
}

function showDropPlace(x, y) {
  for (const el of document.querySelectorAll(".drop-target")) el.classList.remove("drop-target");
  const marker = document.getElementById("drop-marker");
  const place = dropPlaceAt(x, y);
  if (!place) { marker.hidden = true; return; }
  place.laneEl.classList.add("drop-target");
  if (place.laneEl.laneData.id === "unassigned") { marker.hidden = true; return; }
  marker.hidden = false;
  marker.style.left = place.box.left + "px";
  marker.style.width = place.box.width + "px";
  marker.style.top = (place.box.top + place.index * ROW_HEIGHT - place.rows.scrollTop - 1) + "px";
}

function finishDrag() {
  const d = state.drag;
  state.drag = null;
  if (!d) return null;
  d.el.removeEventListener("pointermove", moveDrag);
  d.el.removeEventListener("pointerup", endDrag);
  d.el.removeEventListener("pointercancel", cancelDrag);
  d.el.classList.remove("dragging");
  if (d.ghost) d.ghost.remove();
  document.getElementById("drop-marker").hidden = true;
  for (const el of document.querySelectorAll(".drop-target")) el.classList.remove("drop-target");
  return d;
}

function cancelDrag() { finishDrag(); }

function endDrag(e) {
  const d = finishDrag();
  if (!d) return;
  if (!d.started) { showCard(d.job); return; }
  const place = dropPlaceAt(e.clientX, e.clientY);
  if (!place) return;
  const to = place.laneEl.laneData;
  const from = d.laneEl.laneData;
  let before = null;
  if (to.id !== "unassigned") {
    // The job the dropped one goes in front of (the dragged job itself does not count).
    const rest = place.laneEl.shown;
    for (let i = place.index; i < rest.length; ++i) {
      if (jobKey(rest[i]) !== jobKey(d.job)) { before = rest[i].job; break; }
    }
    // Behind the last shown job: in front of the hidden finished jobs that follow it, if any.
    if (before === null) {
      const hiddenAfter = to.jobs.find(j => j.hidden);
      if (hiddenAfter) before = hiddenAfter.job;
    }
  }
  if (to.id === from.id && to.id === "unassigned") return;
  move({ job: d.job.job, request: d.job.request, from: from.id, to: to.id, before });
}

async function move(body) {
  const res = await api("POST", "/api/move", body);
  if (!res.ok) tell(res.data.error, true); else tell("", false);
  await loadBoard();
}

// ---- Keys: Ctrl+Up / Ctrl+Down within a list, Ctrl+Left / Ctrl+Right to the list beside, Delete
// back to the unassigned jobs, Enter the card ----

function keyOnJob(e, laneEl, job) {
  const lane = laneEl.laneData;
  const shown = laneEl.shown;
  const i = shown.findIndex(j => jobKey(j) === jobKey(job));
  if (e.key === "Enter") { showCard(job); e.preventDefault(); return; }
  if (!canMove()) return;
  if (keyToNeighbour(e, lane, job)) { e.preventDefault(); return; }
  if (lane.id === "unassigned" || job.finished) return;
  if (e.key === "Delete") {
    move({ job: job.job, request: job.request, from: lane.id, to: "unassigned", before: null });
  } else if (e.ctrlKey && e.key === "ArrowUp" && i > 0) {
    move({ job: job.job, request: job.request, from: lane.id, to: lane.id, before: shown[i - 1].job });
  } else if (e.ctrlKey && e.key === "ArrowDown" && i + 1 < shown.length) {
    move({ job: job.job, request: job.request, from: lane.id, to: lane.id, before: i + 2 < shown.length ? shown[i + 2].job : null });
  } else {
    return;
  }
  e.preventDefault();
}

// Ctrl+Right / Ctrl+Left: the job to the end of the next or previous list (from the unassigned
// jobs to the first mechanic); the keys then stay on it in its new list.
function keyToNeighbour(e, lane, job) {
  const step = e.key === "ArrowRight" ? 1 : e.key === "ArrowLeft" ? -1 : 0;
  if (!e.ctrlKey || !step || (job.finished && lane.id !== "unassigned")) return false;
  const lanes = state.board.lanes;
  const to = lanes[lanes.findIndex(l => laneKey(l.id) === laneKey(lane.id)) + step];
  if (!to) return true;
  state.focusAfter = { lane: laneKey(to.id), job: jobKey(job) };
  move({ job: job.job, request: job.request, from: lane.id, to: to.id, before: null });
  return true;
}

// ---- The job card ----

async function showCard(job) {
  const res = await api("GET", "/api/jobs/" + job.job + (job.request ? "?request=" + job.request : ""));
  const body = document.getElementById("card-body");
  body.replaceChildren();
  if (!res.ok) {
    body.textContent = res.data.error;
  } else {
    const c = res.data;
    const h = document.createElement("h2");
    h.textContent = c.caption;
    const table = document.createElement("table");
    const rows = [["Bill to", c.account + "\n" + c.billtoAddress.join("\n")],
                  ["Ship to", c.shipto ? c.shipto + "\n" + c.shiptoAddress.join("\n") : ""],
                  ["Unit", c.unit], ["Serial numbers", [c.serial1, c.serial2].map(s => s.trim()).filter(Boolean).join(", ")],
                  ["Meter", c.meter], ["Priority", c.priority], ["Date in", c.dateIn], ["Delivery", c.delivery],
                  ["Purchased", c.purchase], ["Warranty", c.warranty], ["Extended warranty", c.extendedWarranty]];
    for (const [name, value] of rows) {
      if (!value || !String(value).trim()) continue;
      const tr = table.insertRow();
      const th = document.createElement("th");
      th.textContent = name;
      const td = tr.insertCell();
      td.style.whiteSpace = "pre-line";
      td.textContent = value;
      tr.prepend(th);
    }
    const items = document.createElement("div");
    items.className = "items";
    for (const item of c.items) {
      const div = document.createElement("div");
      div.textContent = item.text;
      div.style.background = item.back;
      items.appendChild(div);
    }
    const last = document.createElement("p");
    last.className = "last-move";
    last.textContent = c.lastMove ? "Last: " + c.lastMove : "";
    body.append(h, table, last, items);
  }
  document.getElementById("card").showModal();
}

// ---- Buttons, live updates ----

async function undo() {
  const res = await api("POST", "/api/undo", {});
  tell(res.ok ? "" : res.data.error, !res.ok);
  await loadBoard();
}

// ---- Live updates: the event stream, and finding the server again when it was lost ----

const RETRY_MS = [1000, 2000, 4000, 8000, 15000];  // the waits between tries, the last repeated
const live = { source: null, tries: 0, timer: null, lost: false };  // lost: the board is read again once back

function listen() {
  if (live.source) live.source.close();
  const events = new EventSource("/api/events");
  live.source = events;
  events.addEventListener("open", () => {
    live.tries = 0;
    if (!live.lost) return;
    // Back: the board is read again whatever version the server now counts (a restarted server
    // counts from the start again).
    live.lost = false;
    document.getElementById("connection").hidden = true;
    loadBoard();
  });
  events.addEventListener("board", e => {
    const version = JSON.parse(e.data).version;
    if (version !== state.version) loadBoard();
  });
  // The stream ended: the server stopped, the network went, or the session ended. The browser's
  // own retry stops at a refusal and cannot sign a screen in again, so the page retries itself;
  // the banner shows once a try finds the server out of reach (an ended session is no lost server).
  events.addEventListener("error", () => {
    events.close();
    if (live.source === events) retryLater();
  });
}

// Shows that the server is out of reach, and tries again.
function connectionLost() {
  document.getElementById("connection").hidden = false;
  retryLater();
}

// Tries again after a wait that grows with each try.
function retryLater() {
  live.lost = true;
  if (live.timer) return;
  const wait = RETRY_MS[Math.min(live.tries, RETRY_MS.length - 1)];
  live.tries += 1;
  live.timer = setTimeout(reconnect, wait);
}

// One try: the session (signed in again by api() where it ended), then the event stream, whose
// opening tells that the page is back.
async function reconnect() {
  live.timer = null;
  if (live.source) live.source.close();
  const res = await api("GET", "/api/session");
  if (res.status === 0 || res.status === 401) return;  // another try is planned, or signing in by hand
  if (!res.ok) { connectionLost(); return; }
  if (res.data.accounts) state.session = res.data;
  listen();
}

document.getElementById("undo").addEventListener("click", undo);
document.getElementById("dismiss").addEventListener("click", dismissNotices);
document.getElementById("show-all").addEventListener("change", redraw);
document.getElementById("search").addEventListener("input", redraw);
document.getElementById("refresh").addEventListener("click", async () => {
  const res = await api("POST", "/api/refresh", {});
  tell(res.ok ? "" : res.data.error, !res.ok);
  await loadBoard();
});
document.addEventListener("keydown", e => {
  if ((e.ctrlKey || e.metaKey) && e.key === "z" && canMove()) { undo(); e.preventDefault(); }
  if ((e.ctrlKey || e.metaKey) && e.key === "f") { document.getElementById("search").focus(); e.preventDefault(); }
  if (e.key === "Escape" && document.activeElement === document.getElementById("search")) {
    document.getElementById("search").value = "";
    redraw();
  }
});
const fillAll = () => { for (const el of document.querySelectorAll("#board .lane")) fillRows(el); };
window.addEventListener("resize", () => { if (state.view === "screen") redraw(); else fillAll(); });
// A page made narrower or wider than a phone's changes its view.
NARROW.addEventListener("change", () => {
  showView(viewOf());
  redraw();
});
document.getElementById("mechanics").addEventListener("scroll", fillAll, { passive: true });
// Who is signed in: the account's name, its sign-out, and only the controls its role may use.
async function startSession() {
  const res = await api("GET", "/api/session");
  if (res.status === 401) location.assign("signin.html");
  if (!res.ok) { tell(res.data.error, true); return false; }
  state.session = res.data;
  showView(viewOf());
  if (!state.session.accounts) return true;
  const account = document.getElementById("account");
  account.textContent = state.session.account + " (" + state.session.role + ")";
  account.hidden = false;
  // A shop-floor screen has no one to sign it out: it keeps no controls at all.
  document.getElementById("signout").hidden = state.session.role === "screen";
  document.getElementById("admin").hidden = state.session.role !== "admin";
  document.getElementById("undo").hidden = !canMove();
  document.getElementById("refresh").hidden = !canMove();
  document.body.dataset.role = state.session.role;
  return true;
}

// Shows one view's area and hides the others'; the style sheet lays out each view's header.
function showView(view) {
  state.view = view;
  document.body.dataset.view = view;
  document.getElementById("board").hidden = view !== "board";
  document.getElementById("phone").hidden = view !== "phone";
  document.getElementById("screen").hidden = view !== "screen";
  if (view === "screen") startPaging(); else stopPaging();
}

document.getElementById("signout").addEventListener("click", async () => {
  await api("POST", "/api/signout", {});
  localStorage.removeItem("tervalo-screen");
  location.assign("signin.html");
});

startSession().then(started => { if (started) loadBoard().then(listen); });
