// The phone's view of the board: one list, in big type, for a mechanic at his bench. A mechanic's
// account sees his own list; any other account on a narrow page picks the list to see. The next
// job (the first open one of the list) comes first and is marked; a tap opens its card; the work
// sheet is one tap away. Nothing here changes the board. Drawn by board.js's draw().
"use strict";

const PHONE_LANE_KEY = "tervalo-phone-lane";  // the list picked on this tab (sessionStorage)

function drawPhone(board) {
  const lanes = board.lanes;
  const lane = lanes.find(l => laneKey(l.id) === sessionStorage.getItem(PHONE_LANE_KEY)) || phoneDefaultLane(lanes);
  const area = document.getElementById("phone");
  const list = document.createElement("section");
  list.className = "lane phone-list";
  list.dataset.lane = laneKey(lane.id);
  list.laneData = lane;
  list.append(phoneHeading(lanes, lane));
  if (lane.id !== "unassigned" && phoneMaySeeSheets()) list.append(phoneSheetLink(lane));
  list.append(phoneJobs(lane));
  area.replaceChildren(list);
}

// A mechanic's own list is the only one he is sent; others start at the first mechanic's.
function phoneDefaultLane(lanes) {
  return lanes.find(l => l.id !== "unassigned") || lanes[0];
}

function phoneMaySeeSheets() {
  return !state.session.accounts || state.session.role === "writer" || state.session.role === "mechanic";
}

function openJobsText(count) { return count + (count === 1 ? " open job" : " open jobs"); }

// The list's name and count; with more than one list, a chooser of the list to see.
function phoneHeading(lanes, lane) {
  const head = document.createElement("div");
  head.className = "phone-head";
  if (lanes.length === 1) {
    const h2 = document.createElement("h2");
    h2.textContent = lane.name;
    const count = document.createElement("p");
    count.className = "phone-count";
    count.textContent = openJobsText(lane.count);
    head.append(h2, count);
    return head;
  }
  const label = document.createElement("label");
  label.textContent = "List";
  const select = document.createElement("select");
  select.id = "phone-lane";
  for (const l of lanes) {
    const option = new Option(l.name + " \u00B7 " + l.count, laneKey(l.id), false, l === lane);
    select.add(option);
  }
  select.addEventListener("change", () => {
    sessionStorage.setItem(PHONE_LANE_KEY, select.value);
    drawPhone(state.board);
    document.getElementById("phone-lane").focus();
  });
  label.append(select);
  head.append(label);
  return head;
}

function phoneSheetLink(lane) {
  const a = document.createElement("a");
  a.className = "phone-sheet";
  a.href = "/api/sheets/" + encodeURIComponent(lane.id);
  a.target = "_blank";
  a.rel = "noopener";
  const own = state.session.role === "mechanic";
  a.textContent = own ? "My work sheet (PDF)" : "Work sheet of " + lane.name + " (PDF)";
  return a;
}

// The jobs the board shows (finished ones only with "Show All Statuses" on the board), the next
// one first: on a mechanic's list, the first job that is not finished.
function phoneJobs(lane) {
  const shown = lane.jobs.filter(j => !j.hidden);
  const next = lane.id === "unassigned" ? undefined : shown.find(j => !j.finished);
  const ordered = next ? [next, ...shown.filter(j => j !== next)] : shown;
  const ol = document.createElement("ol");
  ol.className = "phone-jobs";
  ol.setAttribute("aria-label", lane.name + ", " + openJobsText(lane.count));
  for (const job of ordered) ol.append(phoneJob(job, job === next));
  if (!ordered.length) {
    const empty = document.createElement("li");
    empty.className = "phone-empty";
    empty.textContent = "No jobs on this list.";
    ol.append(empty);
  }
  return ol;
}

// One job as a button the size of its text: its lines as the board shows them, the first in bold.
function phoneJob(job, next) {
  const li = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "job" + (next ? " next" : "") + (job.finished ? " finished" : "");
  button.dataset.job = jobKey(job);
  button.dataset.number = job.job;
  button.style.background = job.back;
  button.style.color = job.fore;
  if (next) {
    const mark = document.createElement("span");
    mark.className = "next-mark";
    mark.textContent = "Next";
    button.append(mark);
  }
  job.lines.forEach((line, i) => {
    const span = document.createElement("span");
    span.className = i === 0 ? "line first" : "line";
    span.textContent = line.replace(/\s+/g, " ").trim();
    button.append(span);
  });
  button.setAttribute("aria-label", (next ? "Next: " : "") + job.lines.map(l => l.trim()).filter(Boolean).join(", "));
  button.addEventListener("click", () => showCard(job));
  li.append(button);
  return li;
}
