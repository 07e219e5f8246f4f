// The shop-floor screen's view of the board: every lane fitted to the screen without scrolling,
// the unassigned jobs at the left and the mechanics in a grid beside them. A lane shows as many
// jobs as fit, then "+N more"; when there are more mechanics than fit, the screen shows them a
// page at a time and turns the page by itself. Read-only, with no controls: no one stands at it.
// Drawn by board.js's draw().
"use strict";

const SCREEN_PAGE_MS = 15000;   // how long a page of mechanics shows
const SCREEN_LANE_WIDTH = 170;  // px a lane needs at least: a job's lines stay readable
const SCREEN_LANE_HEIGHT = 380; // px a lane needs at least: its heading and a few jobs
const SCREEN_JOB_HEIGHT = 104;  // px of one job, as the style sheet draws it (.screen-job)
const SCREEN_MORE_HEIGHT = 30;  // px of the "+N more" line

const paging = { page: 0, timer: null };

function startPaging() {
  if (paging.timer) return;
  paging.timer = setInterval(() => {
    paging.page += 1;
    if (state.board) drawScreen(state.board);
  }, SCREEN_PAGE_MS);
}

function stopPaging() {
  clearInterval(paging.timer);
  paging.timer = null;
}

// How many mechanics' lanes fit the area at once: columns of the least width beside the
// unassigned jobs' column, rows of the least height.
function screenCapacity(area) {
  const columns = Math.max(1, Math.floor(area.clientWidth / SCREEN_LANE_WIDTH) - 1);
  const rows = Math.max(1, Math.floor(area.clientHeight / SCREEN_LANE_HEIGHT));
  return { columns, rows, lanes: columns * rows };
}

function drawScreen(board) {
  const area = document.getElementById("screen");
  const [unassigned, ...mechanics] = board.lanes;
  const fit = screenCapacity(area);
  const pages = Math.max(1, Math.ceil(mechanics.length / fit.lanes));
  paging.page %= pages;
  const shown = mechanics.slice(paging.page * fit.lanes, (paging.page + 1) * fit.lanes);
  // The fewest rows that hold this page's lanes, so that few mechanics get wide lanes.
  const rows = Math.max(1, Math.min(fit.rows, Math.ceil(shown.length / fit.columns)));
  const columns = Math.max(1, Math.ceil(shown.length / rows));
  area.style.gridTemplateColumns = `repeat(${columns + 1}, minmax(0, 1fr))`;
  area.style.gridTemplateRows = `repeat(${rows}, minmax(0, 1fr))`;
  const lanes = [unassigned, ...shown].map(screenLane);
  lanes[0].classList.add("screen-unassigned");
  area.replaceChildren(...lanes);
  for (const el of lanes) fillScreenLane(el);

  const label = document.getElementById("screen-page");
  label.hidden = pages === 1;
  label.textContent = `Page ${paging.page + 1} of ${pages}`;
}

function screenLane(lane) {
  const el = document.createElement("section");
  el.className = "lane screen-lane";
  el.dataset.lane = laneKey(lane.id);
  el.laneData = lane;
  if (lane.saved === false) el.classList.add("not-saved");
  const h2 = document.createElement("h2");
  const name = document.createElement("span");
  name.className = "name";
  name.textContent = (lane.saved === false ? "\u26A0 " : "") + lane.name;
  const count = document.createElement("span");
  count.className = "count";
  count.textContent = lane.count;
  count.title = lane.count + (lane.count === 1 ? " open job" : " open jobs");
  h2.append(name, count);
  const rows = document.createElement("ol");
  rows.className = "rows";
  rows.setAttribute("aria-label", lane.name + ", " + lane.count + " open jobs");
  el.append(h2, rows);
  return el;
}

// Puts in a lane as many of its jobs as its height holds; when they are not all there, the last
// place says how many more the list has.
function fillScreenLane(el) {
  const rows = el.querySelector(".rows");
  const jobs = el.laneData.jobs.filter(j => !j.hidden);
  const room = rows.clientHeight;
  let fits = Math.floor(room / SCREEN_JOB_HEIGHT);
  if (jobs.length > fits) fits = Math.max(0, Math.floor((room - SCREEN_MORE_HEIGHT) / SCREEN_JOB_HEIGHT));
  const items = jobs.slice(0, fits).map(screenJob);
  if (jobs.length > fits) {
    const more = document.createElement("li");
    more.className = "more";
    more.textContent = "+" + (jobs.length - fits) + " more";
    items.push(more);
  }
  rows.replaceChildren(...items);
}

// A job's first line with its number first ("Job: 21  Ref: 3000020"): a narrow lane cuts the
// line's end, and the number is what the shop floor looks for. A line of another form stays.
function numberFirst(line) {
  const parts = line.trim().match(/^(.+?)\s{2,}(.+)$/);
  return parts ? parts[2] + "  " + parts[1] : line;
}

function screenJob(job) {
  const li = document.createElement("li");
  li.className = "job screen-job" + (job.finished ? " finished" : "");
  li.dataset.job = jobKey(job);
  li.dataset.number = job.job;
  li.style.background = job.back;
  li.style.color = job.fore;
  job.lines.forEach((line, i) => {
    const span = document.createElement("span");
    span.className = i === 0 ? "line first" : "line";
    span.textContent = (i === 0 ? numberFirst(line) : line).replace(/\s+/g, " ").trim() || "\u00A0";
    li.append(span);
  });
  return li;
}
