// page.test.mjs - the page in a real browser: headless Chromium driven by
// puppeteer-core, the page opened from its file URL (DAYCOUNT_PAGE), the
// questions typed into its form and the answers read from it, each beside
// daycalc's (DAYCALC, run as a process).  Each test names the behaviour it
// checks by the page's data-test-id (index.html lists them); screenshots at
// a desktop's and a phone's width are kept in DAYCOUNT_ARTIFACTS.
//
// Chromium: CHROMIUM, else the first chromium (or Chrome) on PATH (kit.mjs).
import assert from "node:assert/strict";
import {mkdirSync, writeFileSync} from "node:fs";
import {createRequire} from "node:module";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";
import {pathToFileURL} from "node:url";

import {chromiumOptions, randomSource, required, run, scratchFolder, testSeed} from "../../tests/support/kit.mjs";

const pageUrl = pathToFileURL(join(required("DAYCOUNT_PAGE"), "index.html")).href;
const daycalc = required("DAYCALC");
const artifacts = required("DAYCOUNT_ARTIFACTS");
const puppeteer = createRequire(join(required("DAYCOUNT_NODE_TEST_MODULES"), "package.json"))("puppeteer-core");

const DESKTOP = {width: 1280, height: 900};
const PHONE = {width: 375, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const SHIPPED = ["fed", "ca", "none", "nyse", "target", "uk", "us"];

let browser;
before(async () => {
  browser = await puppeteer.launch(chromiumOptions(scratchFolder("daycount-chromium-")));
});
after(async () => {
  await browser?.close();
});

// The page opened at `fragment`, once its first answer is shown; every
// address it asks for, and every error it reports, kept beside it.
async function open(fragment = "", viewport = DESKTOP) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  const requests = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("request", (r) => requests.push(r.url()));
  await page.goto(pageUrl + fragment);
  await page.waitForSelector("html[data-ready=true]");
  return {page, errors, requests};
}

async function closed({page, errors, requests}) {
  assert.deepEqual(errors, [], "the page reports no error");
  assert.deepEqual(requests.filter((u) => !u.startsWith("file:") && !u.startsWith("data:")), [],
                   "the page asks for nothing but its own files");
  await page.close();
}

async function answerOf(page) {
  return page.$eval("#answer", (el) => ({
    value: el.dataset.value,
    fault: el.dataset.fault ?? null,
    shown: el.querySelector(".value")?.textContent ?? null,
    words: el.querySelector(".words")?.textContent ?? "",
    text: el.textContent.trim(),
  }));
}

// Replaces what a field holds by `text`, typed key by key.
async function fill(page, id, text) {
  await page.focus(`#${id}`);
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(String(text));
}

async function ask(page, question) {
  await page.click(`input[name="question"][value="${question}"]`);
}

function daycalcSays(args) {
  const r = run(daycalc, args);
  assert.ok(r.status === 0 || r.status === 1, `daycalc ${args.join(" ")}: ${r.stderr}`);
  return r.stdout.trim();
}

// The behaviours the tests name, to compare with the page's list.
const named = new Set();
function behaviour(id, title, body) {
  named.add(id);
  test(`${id}: ${title}`, body);
}

// ---------------------------------------------------------------- the questions, beside daycalc

const seed = testSeed();

function isoOf(y, m, d) {
  return `${String(y).padStart(4, "0")}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;
}

function shiftDays(iso, n) {
  const t = new Date(`${iso}T00:00:00Z`);
  t.setUTCDate(t.getUTCDate() + n);
  return t.toISOString().slice(0, 10);
}

function firstYearOf(name) {
  const line = daycalcSays(["calendars"]).split("\n").find((l) => l.startsWith(`${name}\t`));
  return Number(line.split("\t")[1].split("-")[0]);
}

describe("questions typed into the form, answered as daycalc answers them", () => {
  let opened;
  before(async () => {
    opened = await open();
  });
  after(async () => {
    await closed(opened);
  });
  let questions = 0;

  for (const name of SHIPPED) {
    const rng = randomSource(seed + name.length * 7919 + name.charCodeAt(0));
    const first = Math.max(firstYearOf(name), 1990);
    const date = () => isoOf(rng.int(first, 2060), rng.int(1, 12), rng.int(1, 28));
    const n = () => rng.int(1, 400) * (rng.next() < 0.5 ? -1 : 1);

    behaviour("add", `${name}: N working days, and N calendar days landing as asked`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "add");
      await page.select("#add-kind", "working");
      for (let k = 0; k < 2; ++k) {
        const [d, count] = [date(), n()];
        await fill(page, "add-date", d);
        await fill(page, "add-n", count);
        const a = await answerOf(page);
        assert.equal(a.value, daycalcSays(["add", "--cal", name, d, String(count)]), `${name} ${d} ${count}`);
        assert.equal(a.shown, a.value);
        ++questions;
      }
      const land = rng.pick(["any", "after", "before"]);
      const [d, count] = [date(), n()];
      await page.select("#add-kind", "calendar");
      await page.select("#add-land", land);
      await fill(page, "add-date", d);
      await fill(page, "add-n", count);
      assert.equal((await answerOf(page)).value,
                   daycalcSays(["add", "--cal", name, "--calendar-days", "--land", land, d, String(count)]));
      ++questions;
    });

    behaviour("between", `${name}: the working days between two dates, both conventions in words`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "between");
      const from = date();
      const to = shiftDays(from, n());
      await fill(page, "between-from", from);
      await fill(page, "between-to", to);
      if (await page.$eval("#between-inclusive", (el) => el.checked)) await page.click("#between-inclusive");
      const after = daycalcSays(["between", "--cal", name, from, to]);
      const both = daycalcSays(["between", "--cal", name, "--inclusive", from, to]);
      let a = await answerOf(page);
      assert.equal(a.value, after);
      assert.match(a.words, new RegExp(`after .* up to and including .*; ${both.replace("-", "-?")} working days? counting both dates`));
      await page.click("#between-inclusive");
      a = await answerOf(page);
      assert.equal(a.value, both);
      assert.match(a.words, new RegExp(`counting both dates.*; ${after.replace("-", "-?")} working days? counting the first date out`));
      questions += 2;
    });

    behaviour("check", `${name}: a working day, or why not`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "check");
      const year = rng.int(first, 2060);
      const holidays = JSON.parse(daycalcSays(["holidays", "--cal", name, "--format", "json", String(year)]));
      const holiday = holidays.length ? rng.pick(holidays) : null;
      for (const d of [holiday ? holiday.date : date(), date()]) {
        await fill(page, "check-date", d);
        const a = await answerOf(page);
        const says = daycalcSays(["check", "--cal", name, d]);
        assert.equal(a.value, says, `${name} ${d}`);
        assert.match(a.words, says === "working day" ? /is a working day/ : /is not a working day/);
        ++questions;
      }
      if (holiday?.actual) {
        await fill(page, "check-date", holiday.date);
        const weekday = new Date(`${holiday.actual}T00:00:00Z`).toLocaleDateString("en-US", {weekday: "long", timeZone: "UTC"});
        assert.match((await answerOf(page)).words, new RegExp(`observed; falls on ${weekday}, ${holiday.actual}`));
      }
    });

    behaviour("holidays", `${name}: a year's holidays, each on the day it is observed`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "holidays");
      const year = rng.int(first, 2060);
      await fill(page, "holidays-year", year);
      const expected = JSON.parse(daycalcSays(["holidays", "--cal", name, "--format", "json", String(year)]));
      const rows = await page.$$eval("[data-test-id=holidays-table] tbody tr",
                                     (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
      assert.deepEqual(rows, expected.map((h) => [h.date, h.weekday.slice(0, 3), h.name,
        h.actual ? `(observed; falls on ${new Date(`${h.actual}T00:00:00Z`).toLocaleDateString("en-US", {weekday: "long", timeZone: "UTC"})}, ${h.actual})` : ""]));
      assert.equal((await answerOf(page)).value, String(expected.length));
      ++questions;
    });

    behaviour("months", `${name}: the working days of each month of a year`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "months");
      const year = rng.int(first, 2060);
      await fill(page, "months-year", year);
      const expected = daycalcSays(["between", "--cal", name, "--per", "month", `${year}-01-01`, `${year}-12-31`])
        .split("\n").map((line) => line.split(" ")[1]);
      const counts = await page.$$eval("[data-test-id=months-chart] tbody tr td.count", (tds) => tds.map((td) => td.textContent));
      assert.deepEqual(counts, expected);
      const widths = await page.$$eval("[data-test-id=months-chart] .bar", (bars) => bars.map((b) => b.getBoundingClientRect().width));
      const most = Math.max(...expected.map(Number));
      expected.forEach((c, i) => assert.ok(Math.abs(widths[i] / Math.max(...widths) - Number(c) / most) < 0.02, "bars in proportion"));
      assert.equal((await answerOf(page)).value, daycalcSays(["between", "--cal", name, "--inclusive", `${year}-01-01`, `${year}-12-31`]));
      ++questions;
    });

    behaviour("month", `${name}: a month's grid with its days off marked`, async () => {
      const {page} = opened;
      await page.select("#calendar", name);
      await ask(page, "month");
      const [year, month] = [rng.int(first, 2060), rng.int(1, 12)];
      const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
      await fill(page, "month-month", `${year}-${String(month).padStart(2, "0")}`);
      const from = isoOf(year, month, 1), to = isoOf(year, month, days);
      const expected = daycalcSays(["days", "--off", "--cal", name, from, to]).split("\n").filter(Boolean)
        .map((line) => [line.slice(0, 10), line.slice(11)]);
      const marked = await page.$$eval("[data-test-id=month-grid] td.off",
                                       (tds) => tds.map((td) => [td.dataset.date, td.title]));
      assert.deepEqual(marked, expected);
      assert.equal(await page.$$eval("[data-test-id=month-grid] td[data-date]", (tds) => tds.length), days);
      assert.equal((await answerOf(page)).value, daycalcSays(["between", "--cal", name, "--inclusive", from, to]));
      ++questions;
    });
  }

  test("at least 50 questions across every form and every shipped calendar", () => {
    assert.ok(questions >= 50, `${questions} questions`);
  });
});

// ---------------------------------------------------------------- the fragment

describe("the question in the URL's fragment", () => {
  const shared = [
    ["#add/2027-12-23/10/us", ["add", "--cal", "us", "2027-12-23", "10"], "2028-01-10"],
    ["#add/2027-12-23/-10/uk", ["add", "--cal", "uk", "2027-12-23", "-10"]],
    ["#add-calendar-days/2027-12-23/10/after/nyse", ["add", "--cal", "nyse", "--calendar-days", "--land", "after", "2027-12-23", "10"]],
    ["#between/2027-01-01/2027-12-31/us", ["between", "--cal", "us", "2027-01-01", "2027-12-31"], "249"],
    ["#between-inclusive/2027-02-01/2027-02-28/us", ["between", "--cal", "us", "--inclusive", "2027-02-01", "2027-02-28"], "19"],
    ["#check/2027-07-05/us", ["check", "--cal", "us", "2027-07-05"], "Independence Day"],
    ["#holidays/2027/target", ["holidays", "--cal", "target", "2027"]],
    ["#months/2027/ca", ["between", "--cal", "ca", "--inclusive", "2027-01-01", "2027-12-31"]],
    ["#month/2027-12/fed", ["between", "--cal", "fed", "--inclusive", "2027-12-01", "2027-12-31"]],
  ];

  behaviour("fragment", "a shared link opens with its answer, and the form holds its question", async () => {
    for (const [fragment, args, known] of shared) {
      const opened = await open(fragment);
      const a = await answerOf(opened.page);
      const says = daycalcSays(args);
      const expected = args[0] === "holidays" ? String(says.split("\n").length) : says;
      assert.equal(a.value, expected, fragment);
      if (known) assert.equal(a.value, known);
      assert.equal(await opened.page.$eval("#calendar", (el) => el.value), fragment.split("/").at(-1));
      assert.equal(await opened.page.$eval("#share", (el) => el.getAttribute("href")), fragment);
      await closed(opened);
    }
  });

  behaviour("fragment", "the back button goes back one question; a question typed is a link", async () => {
    const opened = await open("#add/2027-12-23/10/us");
    const {page} = opened;
    await fill(page, "add-n", "1");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => location.hash), "#add/2027-12-23/1/us");
    assert.equal((await answerOf(page)).value, "2027-12-27");
    await ask(page, "check");
    await fill(page, "check-date", "2027-12-24");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => location.hash), "#check/2027-12-24/us");
    assert.equal((await answerOf(page)).value, "Christmas Day");
    await page.goBack();
    assert.equal(await page.evaluate(() => location.hash), "#add/2027-12-23/1/us");
    assert.equal((await answerOf(page)).value, "2027-12-27");
    assert.equal(await page.$eval("#add-n", (el) => el.value), "1");
    await page.goBack();
    assert.equal((await answerOf(page)).value, "2028-01-10");
    await page.goForward();
    assert.equal((await answerOf(page)).value, "2027-12-27");
    await closed(opened);
  });

  behaviour("fragment", "a fragment the page does not know opens the first question", async () => {
    const opened = await open("#what/ever");
    assert.equal((await answerOf(opened.page)).value, "2028-01-10");
    await closed(opened);
  });
});

// ---------------------------------------------------------------- calendar files

describe("a calendar file from disk", () => {
  const folder = scratchFolder("daycount-files-");
  const good = join(folder, "office.toml");
  writeFileSync(good, `name = "office"
description = "US federal holidays and the office's own days"
extends = "us"

[[holiday]]
name = "Office party"
date = 2027-12-23
`);
  const broken = join(folder, "broken.toml");
  writeFileSync(broken, `name = "broken"
description = "a holiday on no day"
weekend = ["saturday", "sunday"]

[[holiday]]
name = "Nothing"
date = 2027-02-30
`);

  behaviour("calendar-file", "a file picked from disk counts, and stays for the tab", async () => {
    const opened = await open("#add/2027-12-22/1/us");
    const {page} = opened;
    assert.equal((await answerOf(page)).value, "2027-12-23");
    const input = await page.$("#calendar-file");
    await input.uploadFile(good);
    await page.waitForFunction(() => document.querySelector("#calendar").value === "office.toml");
    assert.equal((await answerOf(page)).value, daycalcSays(["add", "--cal", good, "2027-12-22", "1"]));
    assert.equal(await page.evaluate(() => location.hash), "#add/2027-12-22/1/office.toml");
    await page.reload();
    await page.waitForSelector("html[data-ready=true]");
    assert.equal((await answerOf(page)).value, "2027-12-27");
    assert.ok(await page.$eval("#calendar", (el) => [...el.options].some((o) => o.value === "office.toml")));
    await closed(opened);
  });

  behaviour("calendar-fault", "a broken file shows its fault with FILE:LINE, and is not taken", async () => {
    const opened = await open("#add/2027-12-22/1/us");
    const {page} = opened;
    const input = await page.$("#calendar-file");
    await input.uploadFile(broken);
    await page.waitForSelector("#calendar-fault:not([hidden])");
    const shown = await page.$eval("#calendar-fault", (el) => el.textContent);
    const r = run(daycalc, ["add", "--cal", broken, "2027-12-22", "1"]);
    const reason = r.stderr.trim().replace(`daycalc: ${broken}`, "broken.toml");
    assert.match(reason, /^broken\.toml:7: /);
    assert.equal(shown, `This calendar file does not load: ${reason}`);
    assert.equal(await page.$eval("#calendar-fault", (el) => el.getAttribute("role")), "alert");
    assert.equal(await page.$eval("#calendar", (el) => el.value), "us");
    await closed(opened);
  });

  behaviour("calendar-fault", "a link to a file that is not open says so", async () => {
    const opened = await open("#add/2027-12-22/1/elsewhere.toml");
    const a = await answerOf(opened.page);
    assert.equal(a.value, "");
    assert.equal(a.fault, "calendar 'elsewhere.toml' is not open in this tab: choose its file above");
    await closed(opened);
  });
});

// ---------------------------------------------------------------- the form and the answer

describe("the form and the answer", () => {
  behaviour("calendar", "every shipped calendar, described", async () => {
    const opened = await open();
    const names = await opened.page.$$eval("#calendar option", (os) => os.map((o) => o.value));
    assert.deepEqual(names, SHIPPED);
    await opened.page.select("#calendar", "uk");
    assert.match(await opened.page.$eval("#calendar-hint", (el) => el.textContent), /Its years: 1978 to 9999\./);
    await closed(opened);
  });

  behaviour("question", "each question shows its own fields alone", async () => {
    const opened = await open();
    for (const q of ["add", "between", "check", "holidays", "months", "month"]) {
      await ask(opened.page, q);
      const shown = await opened.page.$$eval("section.question", (ss) => ss.filter((s) => !s.hidden).map((s) => s.id));
      assert.deepEqual(shown, [`q-${q}`]);
    }
    await closed(opened);
  });

  behaviour("answer", "read out as it changes: the ISO text, the words, a data value; updated key by key", async () => {
    const opened = await open("#add/2027-12-23/10/us");
    const {page} = opened;
    assert.equal(await page.$eval("#answer", (el) => el.getAttribute("aria-live")), "polite");
    let a = await answerOf(page);
    assert.equal(a.shown, "2028-01-10");
    assert.equal(a.words, "Monday, January 10, 2028: 10 working days after Thursday, December 23, 2027 (us)");
    await page.focus("#add-date");
    await page.keyboard.press("Backspace");
    a = await answerOf(page);
    assert.equal(a.value, "");
    assert.equal(a.fault, "DATE '2027-12-2': not a date (YYYY-MM-DD)");
    await page.keyboard.type("4");
    assert.equal((await answerOf(page)).value, daycalcSays(["add", "--cal", "us", "2027-12-24", "10"]));
    await fill(page, "add-date", "2027-02-30");
    assert.equal((await answerOf(page)).fault, "DATE '2027-02-30': February 2027 has 28 days");
    await fill(page, "add-date", "1970-06-01");
    assert.equal((await answerOf(page)).fault, "DATE '1970-06-01': outside the years of calendar 'us' (1971-9999)");
    await ask(page, "check");
    await fill(page, "check-date", "2027-07-05");
    assert.equal((await answerOf(page)).words,
                 "Monday, July 5, 2027 is not a working day: Independence Day (observed; falls on Sunday, 2027-07-04) (us)");
    await ask(page, "between");
    await fill(page, "between-from", "2027-01-01");
    await fill(page, "between-to", "2027-12-31");
    assert.equal((await answerOf(page)).text, "249 working days after Friday, January 1, 2027 up to and including " +
                 "Friday, December 31, 2027; 249 working days counting both dates (us)");
    await closed(opened);
  });

  behaviour("answer", "every field labelled, every hint found, the focus in the order of the form", async () => {
    const opened = await open();
    const {page} = opened;
    const unlabelled = await page.$$eval("input, select", (els) => els.filter((el) =>
      !(el.labels && el.labels.length) && !el.getAttribute("aria-label")).map((el) => el.id || el.name));
    assert.deepEqual(unlabelled, []);
    const missing = await page.$$eval("[aria-describedby]", (els) => els.flatMap((el) =>
      el.getAttribute("aria-describedby").split(" ").filter((id) => !document.getElementById(id)?.textContent.trim())));
    assert.deepEqual(missing, []);
    await page.evaluate(() => document.activeElement?.blur());
    const order = [];
    for (let k = 0; k < 8; ++k) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => {
        const el = document.activeElement;
        return el.name === "question" ? `question:${el.value}` : el.id;
      }));
    }
    assert.deepEqual(order, ["calendar", "calendar-file", "question:add", "add-date", "add-n", "add-kind", "share",
                             order[7]]);
    await closed(opened);
  });
});

// ---------------------------------------------------------------- a phone's width

describe("on a phone's width and a desktop's", () => {
  const views = [
    ["add", "#add/2027-12-23/10/us"],
    ["between", "#between/2027-01-01/2027-12-31/us"],
    ["check", "#check/2027-07-05/us"],
    ["holidays", "#holidays/2027/uk"],
    ["months", "#months/2027/us"],
    ["month", "#month/2027-12/us"],
  ];
  mkdirSync(artifacts, {recursive: true});

  for (const [id, fragment] of views) {
    behaviour(id, `fits a phone's width, and is kept as screenshots (${fragment})`, async () => {
      for (const [width, viewport] of [["phone", PHONE], ["desktop", DESKTOP]]) {
        const opened = await open(fragment, viewport);
        const {page} = opened;
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `${id} is ${overflow} px wider than the ${width}'s screen`);
        const outside = await page.evaluate(() => {
          const box = document.querySelector("section.answer").getBoundingClientRect();
          return [...document.querySelectorAll("section.answer *")]
            .filter((el) => el.getBoundingClientRect().right > box.right + 0.5).map((el) => el.tagName);
        });
        assert.deepEqual(outside, [], `nothing of the answer leaves its box on the ${width}'s screen`);
        await page.screenshot({path: join(artifacts, `${id}-${width}.png`), fullPage: true});
        await closed(opened);
      }
    });
  }
});

test("every behaviour the page lists is named by a test", async () => {
  const opened = await open();
  const listed = await opened.page.$$eval("[data-test-id]", (els) => els.map((el) => el.dataset.testId));
  await closed(opened);
  assert.deepEqual(listed.filter((id) => !named.has(id)), []);
});
