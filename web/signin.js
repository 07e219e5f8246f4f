// The sign-in page: a name and a password, or for a shop-floor screen the token its address
// carries after "#screen=" (never sent to the server in the address, so never in its logs). The
// screen keeps its token in this browser, so that it signs in again by itself after its session
// ends. The server answers each refusal with what to do; the page shows it.
"use strict";

const message = document.getElementById("message");

function say(text, info) {
  message.textContent = text;
  message.classList.toggle("info", !!info);
}

async function signIn(body) {
  let res;
  try {
    res = await fetch("api/signin", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  } catch (e) {
    say("The server cannot be reached; try again in a moment.");
    return 0;
  }
  let data = {};
  try { data = await res.json(); } catch (e) { data = { error: "The server sent no answer (" + res.status + ")." }; }
  if (res.ok) {
    location.assign("./");
  } else {
    say(data.error || "Signing in failed (" + res.status + ").");
  }
  return res.status;
}

document.getElementById("signin").addEventListener("submit", e => {
  e.preventDefault();
  say("");
  signIn({ name: document.getElementById("name").value.trim(), password: document.getElementById("password").value });
});

if (new URLSearchParams(location.search).has("ended")) say("You were signed out: sign in again.", true);

const fromAddress = location.hash.match(/^#screen=([0-9a-f]{64})$/);
if (fromAddress) {
  localStorage.setItem("tervalo-screen", fromAddress[1]);
  history.replaceState(null, "", location.pathname);
}
const screenToken = localStorage.getItem("tervalo-screen");
if (screenToken) {
  say("Signing in this screen...", true);
  // A token the server no longer knows is forgotten; one that met a server out of reach is kept.
  signIn({ token: screenToken }).then(status => { if (status === 401) localStorage.removeItem("tervalo-screen"); });
}
