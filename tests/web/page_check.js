// Opens one demo's page in headless Chromium (puppeteer-core, Debian's
// chromium) from a server of our own on 127.0.0.1, and checks it: the scene
// shows, a key changes the picture, Escape ends the frame loop. Also reports
// the frame rate. Exits 0 when every check passes, 1 otherwise.
//
// Usage: node page_check.js PAGES_DIR DEMO [--model FILE --expect-status N --expect-text TEXT]
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [pagesDir, demo, ...options] = process.argv.slice(2);
const option = (name) => { const at = options.indexOf(name); return at < 0 ? null : options[at + 1]; };
const modelFile = option("--model");
const failures = [];
const check = (ok, what) => { console.log((ok ? "ok:   " : "FAIL: ") + what); if (!ok) failures.push(what); };

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve() {
  const server = http.createServer((request, reply) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname).replace(/^\/+/, "");
    const file = name === "test-model.3ds" && modelFile ? modelFile : path.join(pagesDir, path.basename(name));
    fs.readFile(file, (error, bytes) => {
      if (error) { reply.writeHead(404); reply.end(); return; }
      reply.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
      reply.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The canvas as the screen shows it, read back as RGBA bytes in the page.
async function canvasPixels(page) {
  const canvas = await page.$("#canvas");
  const shot = await canvas.screenshot({ encoding: "base64" });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const board = document.createElement("canvas");
    board.width = image.width; board.height = image.height;
    const context = board.getContext("2d");
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, rgba: Array.from(context.getImageData(0, 0, image.width, image.height).data) };
  }, shot);
}

const isBlack = (p, i) => p.rgba[i] < 16 && p.rgba[i + 1] < 16 && p.rgba[i + 2] < 16;
const isWhite = (p, i) => p.rgba[i] > 235 && p.rgba[i + 1] > 235 && p.rgba[i + 2] > 235;
function count(p, test) { let n = 0; for (let i = 0; i < p.rgba.length; i += 4) if (test(p, i)) ++n; return n; }
function colours(p) {
  const seen = new Set();
  for (let i = 0; i < p.rgba.length; i += 4) if (!isBlack(p, i)) seen.add((p.rgba[i] >> 4) * 256 + (p.rgba[i + 1] >> 4) * 16 + (p.rgba[i + 2] >> 4));
  return seen.size;
}
function changed(a, b) {
  let n = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]) > 48) ++n;
  }
  return n;
}
// Non-black pixels per column: trees twist in place, but turning moves them sideways.
function columnChange(a, b) {
  let n = 0;
  for (let x = 0; x < a.width; ++x) {
    let inA = 0, inB = 0;
    for (let y = 0; y < a.height; ++y) { const i = (y * a.width + x) * 4; inA += isBlack(a, i) ? 0 : 1; inB += isBlack(b, i) ? 0 : 1; }
    n += Math.abs(inA - inB);
  }
  return n;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const state = (page) => page.evaluate(() => document.body.dataset.state || "");

async function holdKey(page, key, ms) { await page.keyboard.down(key); await sleep(ms); await page.keyboard.up(key); }

async function main() {
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: "new",
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--ignore-gpu-blocklist", "--window-size=800,900"],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 900 });
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    const query = modelFile ? "?model=test-model.3ds" : "";
    await page.goto(`http://127.0.0.1:${server.address().port}/${demo}.html${query}`);
    const expectStatus = option("--expect-status");
    if (expectStatus !== null) {
      await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 30000 });
      const shown = await page.evaluate(() => ({ status: document.body.dataset.exitStatus, output: document.getElementById("output").textContent, line: document.getElementById("status").textContent }));
      check(shown.status === expectStatus, `${demo} ends with status ${expectStatus} (got ${shown.status}): "${shown.line}"`);
      const text = option("--expect-text");
      check(text === null || shown.output.includes(text), `the page shows the message "${text}" (shows "${shown.output.trim()}")`);
      check(pageErrors.length === 0, `no uncaught page error (${pageErrors.join("; ")})`);
      return;
    }
    await page.waitForFunction(() => (window.Module && Module.framesRun) > 20, { timeout: 30000 });
    await page.focus("#canvas");

    const startFrames = await page.evaluate(() => Module.framesRun);
    const startTime = Date.now();
    await sleep(2000);
    const rate = ((await page.evaluate(() => Module.framesRun)) - startFrames) * 1000 / (Date.now() - startTime);
    console.log(`${demo}: ${rate.toFixed(1)} frames per second in headless Chromium`);

    const first = await canvasPixels(page);
    const total = first.width * first.height;
    const black = count(first, isBlack);
    if (demo === "tumblebox") {
      const white = count(first, isWhite);
      check(white > total * 0.05, `the white floor shows (${white} of ${total} pixels white)`);
      const model = total - white - black;
      check(model > 200, `the model shows, neither floor nor background (${model} pixels)`);
      await sleep(1500);
      const before = await canvasPixels(page);
      await holdKey(page, " ", 100);
      await sleep(150);
      const after = await canvasPixels(page);
      // Thrown again from its start point, the model is far from where it had got to.
      const moved = changed(before, after);
      check(moved > 300, `space throws the model again (${moved} pixels changed)`);
    } else {
      check(black > total * 0.3 && black < total, `trees on black (${black} of ${total} pixels black)`);
      check(colours(first) > 20, `trees of many colours (${colours(first)} colours)`);
      const a = await canvasPixels(page);
      await sleep(600);
      const b = await canvasPixels(page);
      const twisting = columnChange(a, b);
      await holdKey(page, "ArrowRight", 600);
      const c = await canvasPixels(page);
      const turning = columnChange(b, c);
      check(turning > 2 * twisting + 500, `turning changes far more than the twist alone (${turning} against ${twisting} pixels)`);
    }
    check((await state(page)) === "running", "the demo still runs before Escape");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 10000 }).catch(() => {});
    const ended = await page.evaluate(() => ({ state: document.body.dataset.state, status: document.body.dataset.exitStatus, frames: Module.framesRun, line: document.getElementById("status").textContent }));
    check(ended.state === "ended" && ended.status === "0", `Escape ends the demo with status 0: "${ended.line}"`);
    await sleep(500);
    const later = await page.evaluate(() => Module.framesRun);
    check(later === ended.frames, `no frame runs after Escape (${ended.frames} then ${later})`);
    check(pageErrors.length === 0, `no uncaught page error (${pageErrors.join("; ")})`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(failures.length ? 1 : 0), (error) => { console.log("FAIL: " + error); process.exit(1); });
