// What the browser tests do on the board's page as a person would: open it, pick a job and a
// lane, drag with the mouse, and wait until a lane shows a job; and the server they start.

// Opens the page in a new browser window of 1366x768 and waits until the lanes are drawn.
// A setting the test needs from ctest's environment (the programs, the page's folder, chromium).
export const need = name => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this test through ctest`);
  return value;
};

export async function openPage(browser, address, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, ...options });
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForSelector('.lane[data-lane="unassigned"] .job');
  return page;
}

// The first job of the unassigned lane and the rows of the n-th mechanic's lane.
export async function pick(page, n) {
  const job = page.locator('.lane[data-lane="unassigned"] .job').first();
  const number = Number(await job.getAttribute("data-number"));
  const lane = page.locator("#mechanics .lane").nth(n);
  const mechanic = await lane.getAttribute("data-lane");
  return { job, number, lane, mechanic };
}

// Drags a job with the mouse onto the top of a lane's rows; `beforeDrop` runs just before the
// button is released (the drop's moment).
export async function mouseDrag(page, job, lane, beforeDrop = () => {}) {
  const from = await job.boundingBox();
  const to = await lane.locator(".rows").boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width / 2, to.y + 5, { steps: 12 });
  beforeDrop();
  await page.mouse.up();
}

// Waits until the lane of `mechanic` ("unassigned" or a number) shows job `number`.
export const laneHas = (page, mechanic, number, timeout = 10000) =>
  page.waitForFunction(([m, j]) => {
    const lane = document.querySelector(`.lane[data-lane="${m}"]`);
    return lane && lane.laneData.jobs.some(job => job.job === j);
  }, [String(mechanic), number], { timeout });

// The address a started tervalo-server serves at, once it prints it.
export function serving(proc) {
  return new Promise((resolve, reject) => {
    let text = "";
    proc.stdout.on("data", chunk => {
      text += chunk;
      const m = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    proc.on("exit", code => reject(new Error(`tervalo-server ended with ${code} before serving`)));
    setTimeout(() => reject(new Error("tervalo-server did not start within 60 s")), 60000).unref();
  });
}

// Stops a started tervalo-server as systemd does (SIGTERM); resolves with its exit code.
export function stop(proc) {
  if (proc.exitCode !== null) return Promise.resolve(proc.exitCode);
  const ended = new Promise(resolve => proc.on("exit", code => resolve(code)));
  proc.kill("SIGTERM");
  return ended;
}
