// The admin's page: the accounts (listed, added, given a new password or screen token, removed)
// and the log of moves, newest first, all through the server's API (/api/accounts, /api/moves),
// which allows them to admins only and checks the CSRF token on every change; this page only
// shows what the server answers.
"use strict";

const admin = {
  session: null,      // who is signed in, with the CSRF token
  mechanics: new Map(),  // mechanic's number -> name, from the board, to name the lists
  pending: null,      // the account a dialog is about
};

const byId = id => document.getElementById(id);

async function call(method, path, body) {
  const init = { method, headers: {} };
  if (admin.session && admin.session.csrf) init.headers["X-Tervalo-CSRF"] = admin.session.csrf;
  if (body !== undefined) {
    init.headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(body);
  }
  let res;
  try {
    res = await fetch(path, init);
  } catch (e) {
    return { ok: false, status: 0, data: { error: "The server cannot be reached; try again in a moment." } };
  }
  if (res.status === 401) location.assign("signin.html?ended=1");
  let data = {};
  try { data = await res.json(); } catch (e) { data = { error: "The server sent no answer (" + res.status + ")." }; }
  return { ok: res.ok, status: res.status, data };
}

// What the last change did, or why it was refused.
function say(text, error) {
  const message = byId("message");
  message.textContent = text;
  message.hidden = !text;
  message.classList.toggle("error", !!error);
}

// ---- Accounts ----

async function loadAccounts() {
  const res = await call("GET", "/api/accounts");
  if (!res.ok) { say(res.data.error, true); return; }
  byId("accounts").tBodies[0].replaceChildren(...res.data.accounts.map(accountRow));
}

function cell(tr, text) {
  const td = tr.insertCell();
  td.textContent = text;
  return td;
}

function accountRow(account) {
  const tr = document.createElement("tr");
  tr.dataset.account = account.name;
  cell(tr, account.name);
  cell(tr, account.role);
  cell(tr, account.role === "mechanic" ? mechanicText(account.mechanic) : "");
  const actions = tr.insertCell();
  actions.className = "actions";
  actions.append(button("Reset…", "reset", () => askReset(account)));
  // The server refuses the admin's own removal while signed in with it; the page offers none.
  if (account.name !== admin.session.account) actions.append(button("Remove…", "remove", () => askRemove(account)));
  return tr;
}

function button(text, name, onClick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  b.name = name;
  b.addEventListener("click", onClick);
  return b;
}

function mechanicText(number) {
  const name = admin.mechanics.get(number);
  return name ? number + " · " + name : String(number);
}

// The fields a role needs: a mechanic's number for a mechanic, a password for all but a screen.
function showRoleFields() {
  const role = byId("add-role").value;
  byId("add-mechanic-field").hidden = role !== "mechanic";
  byId("add-mechanic").required = role === "mechanic";
  byId("add-password-field").hidden = role === "screen";
  byId("add-password").required = role !== "screen";
  byId("add-screen-note").hidden = role !== "screen";
}

async function addAccount(e) {
  e.preventDefault();
  const name = byId("add-name").value.trim();
  const role = byId("add-role").value;
  const body = { name, role };
  if (role === "mechanic") body.mechanic = Number(byId("add-mechanic").value);
  if (role !== "screen") body.password = byId("add-password").value;
  const res = await call("POST", "/api/accounts", body);
  if (!res.ok) { say(res.data.error, true); return; }
  byId("add").reset();
  showRoleFields();
  say("Account " + name + " added.");
  if (res.data.token) showScreenAddress(name, res.data.token);
  await loadAccounts();
}

// A screen's address with its token, shown this once: the server keeps only the token's hash.
function showScreenAddress(name, token) {
  byId("secret-text").textContent = "Open the board on the screen " + name + " at:";
  byId("secret-address").textContent = new URL("signin.html#screen=" + token, location.href).href;
  byId("secret").hidden = false;
}

function askReset(account) {
  admin.pending = account;
  const screen = account.role === "screen";
  byId("reset-title").textContent = (screen ? "A new token for " : "A new password for ") + account.name;
  byId("reset-password-field").hidden = screen;
  byId("reset-password").required = !screen;
  byId("reset-password").value = "";
  byId("reset-screen-note").hidden = !screen;
  byId("reset").showModal();
}

async function reset(e) {
  e.preventDefault();
  const account = admin.pending;
  byId("reset").close();
  const body = account.role === "screen" ? {} : { password: byId("reset-password").value };
  byId("reset-password").value = "";
  const res = await call("POST", "/api/accounts/" + encodeURIComponent(account.name) + "/reset", body);
  if (!res.ok) { say(res.data.error, true); return; }
  say((account.role === "screen" ? "A new token for " : "A new password for ") + account.name + " is set; its sessions have ended.");
  if (res.data.token) showScreenAddress(account.name, res.data.token);
}

function askRemove(account) {
  admin.pending = account;
  byId("remove-title").textContent = "Remove the account " + account.name + "?";
  byId("remove").showModal();
}

async function remove(e) {
  e.preventDefault();
  const account = admin.pending;
  byId("remove").close();
  const res = await call("DELETE", "/api/accounts/" + encodeURIComponent(account.name));
  if (!res.ok) { say(res.data.error, true); return; }
  say("Account " + account.name + " removed.");
  await loadAccounts();
}

// ---- The log of moves ----

function listText(list, name) {
  if (list === "unassigned") return "Unassigned Jobs";
  return name || admin.mechanics.get(list) || "mechanic " + list;
}

// A log time (UTC) as this computer's local time: 2026-12-11 14:32:05.
function localTime(utc) {
  const t = new Date(utc);
  if (isNaN(t)) return utc;
  const two = n => String(n).padStart(2, "0");
  return `${t.getFullYear()}-${two(t.getMonth() + 1)}-${two(t.getDate())} ${two(t.getHours())}:${two(t.getMinutes())}:${two(t.getSeconds())}`;
}

function moveRow(move) {
  const tr = document.createElement("tr");
  tr.className = move.saved ? "saved" : "refused";
  cell(tr, localTime(move.time)).title = move.time;
  cell(tr, move.account);
  cell(tr, move.address);
  cell(tr, (move.undo ? "undo: " : "") + move.job + (move.request ? "/" + move.request : ""));
  cell(tr, listText(move.from));
  cell(tr, listText(move.to, move.toName));
  cell(tr, move.saved ? "saved" : "refused (" + move.status + ")" + (move.reason ? ": " + move.reason : ""));
  return tr;
}

async function loadMoves(e) {
  if (e) e.preventDefault();
  const job = byId("moves-job").value.trim();
  const res = await call("GET", "/api/moves" + (job ? "?job=" + encodeURIComponent(job) : ""));
  if (!res.ok) { say(res.data.error, true); return; }
  const rows = res.data.moves.map(moveRow);
  if (!rows.length) {
    const tr = document.createElement("tr");
    const td = cell(tr, job ? "No moves of job " + job + " in the log." : "No moves in the log yet.");
    td.colSpan = 7;
    rows.push(tr);
  }
  byId("moves").tBodies[0].replaceChildren(...rows);
}

// The mechanics' names, for the lists of the log and the mechanic's number of a new account.
async function loadMechanics() {
  const res = await call("GET", "/api/board");
  if (!res.ok) return;
  const names = byId("mechanic-names");
  for (const lane of res.data.lanes) {
    if (lane.id === "unassigned") continue;
    admin.mechanics.set(lane.id, lane.name);
    names.append(new Option(lane.name, lane.id));
  }
}

async function start() {
  const res = await call("GET", "/api/session");
  if (!res.ok) { say(res.data.error, true); return; }
  if (!res.data.accounts) {
    say("This board has no accounts yet: the first admin is added on the server with "
        + "`tervalo-server user add NAME --role admin`.", true);
    return;
  }
  admin.session = res.data;
  byId("account").textContent = res.data.account + " (" + res.data.role + ")";
  if (res.data.role !== "admin") {
    say("Only an admin's account keeps the accounts and reads the log of moves.", true);
    return;
  }
  byId("admin-page").hidden = false;
  await loadMechanics();
  await Promise.all([loadAccounts(), loadMoves()]);
}

byId("add-role").addEventListener("change", showRoleFields);
byId("add").addEventListener("submit", addAccount);
byId("secret-done").addEventListener("click", () => {
  byId("secret").hidden = true;
  byId("secret-address").textContent = "";
});
byId("reset-form").addEventListener("submit", reset);
byId("reset-cancel").addEventListener("click", () => byId("reset").close());
byId("remove-form").addEventListener("submit", remove);
byId("remove-cancel").addEventListener("click", () => byId("remove").close());
byId("moves-filter").addEventListener("submit", loadMoves);
byId("signout").addEventListener("click", async () => {
  await call("POST", "/api/signout", {});
  location.assign("signin.html");
});
showRoleFields();
start();
