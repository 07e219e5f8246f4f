// One thing done on the board's page in headless chromium, for tests that drive another program
// beside the browser (the desktop board in an X session):
//   node page_action.mjs URL drag JOB LANE      drags unassigned job JOB onto LANE's list with the
//                                               mouse and waits until the page shows it there
//   node page_action.mjs URL wait JOB LANE MS   opens the page, says "page ready", and waits up to
//                                               MS milliseconds until it shows JOB on LANE's list
// LANE is a mechanic's number or "unassigned". Exit status 0 when done, 1 with the reason.
// The browser is TERVALO_CHROMIUM.

import { chromium } from "playwright-core";
import { openPage, mouseDrag, laneHas } from "./page_driver.mjs";

const [address, action, job, lane, ms] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: process.env.TERVALO_CHROMIUM, headless: true, args: ["--no-sandbox"] });
try {
  const page = await openPage(browser, address);
  if (action === "drag") {
    const from = page.locator(`.lane[data-lane="unassigned"] .job[data-number="${Number(job)}"]`);
    await mouseDrag(page, from, page.locator(`.lane[data-lane="${lane}"]`));
    await laneHas(page, lane, Number(job));
  } else if (action === "wait") {
    console.log("page ready");
    const started = Date.now();
    await laneHas(page, lane, Number(job), Number(ms));
    console.log(`the page showed job ${job} on list ${lane} after ${Date.now() - started} ms`);
  } else {
    throw new Error(`unknown action ${action}`);
  }
} catch (error) {
  console.error(`page_action: ${action} ${job} ${lane}: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
