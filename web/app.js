// app.js - the page's questions, over the package daycount
// (daycount.classic.js, the package made into a classic script, sets
// window.daycount to a promise of its exports).
//
// The question lives in the URL's fragment, one form for each:
//   #add/2027-12-23/10/us                      N working days (negative: before)
//   #add-calendar-days/2027-12-23/10/after/us  N calendar days, landing any, after or before
//   #between/2027-01-01/2027-12-31/us          working days after the first date up to the last
//   #between-inclusive/2027-01-01/2027-12-31/us   both ends counted
//   #check/2027-07-05/us                       a working day, or why not
//   #holidays/2027/us                          the year's holidays
//   #months/2027/us                            the working days of each month
//   #month/2027-12/us                          the month's grid with its days off
// The last part names the calendar: a shipped one, or a calendar file read
// in this tab, by its file name.  Each question answered from the form
// becomes a history entry of its own (typing replaces the entry it began),
// so the back button goes back one question.
"use strict";

(function () {
  const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
  const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
                  "November", "December"];
  const FILES_KEY = "daycount.calendar-files";  // sessionStorage: {file name: text}
  const $ = (id) => document.getElementById(id);

  let api;              // the package
  const files = new Map();  // file name -> Calendar, for this tab

  // ---------------------------------------------------------------- dates in words

  function weekdayOf(iso) {
    return WEEKDAYS[(((api.toDayNumber(iso) + 4) % 7) + 7) % 7];  // 1970-01-01 was a Thursday
  }

  function inWords(iso) {
    const [y, m, d] = iso.split("-").map(Number);
    return `${weekdayOf(iso)}, ${MONTHS[m - 1]} ${d}, ${y}`;
  }

  function plural(n, one, many) {
    return `${n} ${unit(n, one, many)}`;
  }

  function unit(n, one, many) {
    return Math.abs(n) === 1 ? one : many;
  }

  // ---------------------------------------------------------------- calendars

  function loadFiles() {
    let kept = {};
    try {
      kept = JSON.parse(sessionStorage.getItem(FILES_KEY) || "{}");
    } catch (e) {
      kept = {};
    }
    for (const [name, text] of Object.entries(kept)) {
      try {
        files.set(name, api.Calendar.fromToml(text, name));
      } catch (e) {
        // A file that loaded once loads again; one that does not is dropped.
      }
    }
  }

  function keepFile(name, text) {
    let kept = {};
    try {
      kept = JSON.parse(sessionStorage.getItem(FILES_KEY) || "{}");
    } catch (e) {
      kept = {};
    }
    kept[name] = text;
    try {
      sessionStorage.setItem(FILES_KEY, JSON.stringify(kept));
    } catch (e) {
      // Storage full or refused (some browsers on file://): kept until the page closes.
    }
  }

  function calendarOf(name) {
    if (files.has(name)) return files.get(name);
    if (/\.toml$/i.test(name))
      throw new api.DaycountError(`calendar '${name}' is not open in this tab: choose its file above`);
    return api.Calendar.named(name);
  }

  function fillCalendars(selected) {
    const select = $("calendar");
    select.replaceChildren();
    for (const name of api.Calendar.names) {
      const cal = api.Calendar.named(name);
      select.append(new Option(`${name}: ${cal.description}`, name));
    }
    for (const [name, cal] of files) select.append(new Option(`${name}: ${cal.description} (your file)`, name));
    if (selected !== undefined) select.value = selected;
    if (select.value === "") select.value = "us";
    describeCalendar();
  }

  function describeCalendar() {
    let text = "";
    try {
      const cal = calendarOf($("calendar").value);
      text = `${cal.description}. Its years: ${cal.firstYear} to ${cal.lastYear}.`;
    } catch (e) {
      text = e.message;
    }
    $("calendar-hint").textContent = text;
  }

  async function readCalendarFile() {
    const input = $("calendar-file");
    const fault = $("calendar-fault");
    const file = input.files && input.files[0];
    if (!file) return;
    const text = await file.text();
    try {
      const cal = api.Calendar.fromToml(text, file.name);
      files.set(file.name, cal);
      keepFile(file.name, text);
      fault.hidden = true;
      fault.textContent = "";
      fillCalendars(file.name);
      answerForm(true);
    } catch (e) {
      fault.textContent = `This calendar file does not load: ${e.message}`;
      fault.hidden = false;
    }
    input.value = "";
  }

  // ---------------------------------------------------------------- the questions

  // The question as the form states it: {kind, args, calendar}.
  function formQuestion() {
    const kind = document.querySelector('input[name="question"]:checked').value;
    const calendar = $("calendar").value;
    switch (kind) {
      case "add": {
        const calendarDays = $("add-kind").value === "calendar";
        return calendarDays
          ? {kind: "add-calendar-days", args: [$("add-date").value, $("add-n").value, $("add-land").value], calendar}
          : {kind: "add", args: [$("add-date").value, $("add-n").value], calendar};
      }
      case "between":
        return {kind: $("between-inclusive").checked ? "between-inclusive" : "between",
                args: [$("between-from").value, $("between-to").value], calendar};
      case "check": return {kind, args: [$("check-date").value], calendar};
      case "holidays": return {kind, args: [$("holidays-year").value], calendar};
      case "months": return {kind, args: [$("months-year").value], calendar};
      default: return {kind: "month", args: [$("month-month").value], calendar};
    }
  }

  const ARGS = {
    "add": 2, "add-calendar-days": 3, "between": 2, "between-inclusive": 2, "check": 1, "holidays": 1, "months": 1,
    "month": 1,
  };

  function fragmentOf(q) {
    return "#" + [q.kind, ...q.args, q.calendar].map(encodeURIComponent).join("/");
  }

  // The question of a fragment, or null for none the page knows.
  function fragmentQuestion(hash) {
    const parts = hash.replace(/^#/, "").split("/").map((p) => {
      try {
        return decodeURIComponent(p);
      } catch (e) {
        return p;
      }
    });
    const kind = parts[0];
    if (!(kind in ARGS)) return null;
    const n = ARGS[kind];
    if (parts.length !== n + 1 && parts.length !== n + 2) return null;
    return {kind, args: parts.slice(1, n + 1), calendar: parts[n + 1] || "us"};
  }

  // Sets the form to a question.
  function showQuestion(q) {
    const radio = q.kind.startsWith("add") ? "add" : q.kind.startsWith("between") ? "between" : q.kind;
    document.querySelector(`input[name="question"][value="${radio}"]`).checked = true;
    if (![...$("calendar").options].some((o) => o.value === q.calendar)) {
      $("calendar").append(new Option(`${q.calendar} (not open)`, q.calendar));
    }
    $("calendar").value = q.calendar;
    describeCalendar();
    const [a, b, c] = q.args;
    switch (q.kind) {
      case "add":
        $("add-kind").value = "working";
        $("add-date").value = a;
        $("add-n").value = b;
        break;
      case "add-calendar-days":
        $("add-kind").value = "calendar";
        $("add-date").value = a;
        $("add-n").value = b;
        $("add-land").value = ["any", "after", "before"].includes(c) ? c : "any";
        break;
      case "between":
      case "between-inclusive":
        $("between-inclusive").checked = q.kind === "between-inclusive";
        $("between-from").value = a;
        $("between-to").value = b;
        break;
      case "check": $("check-date").value = a; break;
      case "holidays": $("holidays-year").value = a; break;
      case "months": $("months-year").value = a; break;
      case "month": $("month-month").value = a; break;
    }
    showSection();
  }

  function showSection() {
    const kind = document.querySelector('input[name="question"]:checked').value;
    for (const section of document.querySelectorAll("section.question"))
      section.hidden = section.id !== `q-${kind}`;
    $("add-land").disabled = $("add-kind").value !== "calendar";
  }

  function count(text, field) {
    const t = String(text).trim();
    if (!/^[+-]?\d+$/.test(t)) throw new api.DaycountError(`${field} '${text}': not a whole number of days`);
    return Number(t);
  }

  function year(text, field) {
    const t = String(text).trim();
    if (!/^\d{4}$/.test(t)) throw new api.DaycountError(`${field} '${text}': not a year (YYYY)`);
    return Number(t);
  }

  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (k === "class") node.className = v;
      else node.setAttribute(k, v);
    }
    node.append(...children);
    return node;
  }

  // The day numbers of the first and the last day of a month.
  function monthDays(y, m) {
    const first = api.toDayNumber({year: y, month: m, day: 1});
    const last = m === 12 ? api.toDayNumber({year: y, month: 12, day: 31})
      : api.toDayNumber({year: y, month: m + 1, day: 1}) - 1;
    return [first, last];
  }

  function observedNote(h) {
    return h.actual ? `observed; falls on ${weekdayOf(h.actual)}, ${h.actual}` : "";
  }

  // The answer: {value (the ISO date, the number, the day's kind), words, details (a node or null)}.
  function answer(q) {
    const cal = calendarOf(q.calendar);
    const [a, b, c] = q.args;
    const where = `(${cal.name})`;
    switch (q.kind) {
      case "add": {
        const n = count(b, "N");
        const day = cal.add(a.trim(), n);
        const words = n === 0 ? `${inWords(day)}: the start itself, 0 working days on ${where}`
          : `${inWords(day)}: ${plural(Math.abs(n), "working day", "working days")} ${n > 0 ? "after" : "before"} ` +
            `${inWords(a.trim())} ${where}`;
        return {value: day, words};
      }
      case "add-calendar-days": {
        const n = count(b, "N");
        const day = cal.addCalendarDays(a.trim(), n, c);
        const plain = cal.addCalendarDays(a.trim(), n, "any");
        const moved = plain === day ? "" : `, ${inWords(plain)} being a day off, moved ${c === "after" ? "on" : "back"} to the ` +
          `${c === "after" ? "next" : "last"} working day`;
        return {value: day, words: `${inWords(day)}: ${plural(Math.abs(n), "calendar day", "calendar days")} ` +
          `${n >= 0 ? "after" : "before"} ${inWords(a.trim())}${moved} ${where}`};
      }
      case "between":
      case "between-inclusive": {
        const from = a.trim(), to = b.trim();
        const after = cal.between(from, to);
        const both = cal.between(from, to, {inclusive: true});
        const backwards = api.toDayNumber(to) < api.toDayNumber(from)
          ? " (negative: the second date comes first)" : "";
        const oneEnd = `${plural(after, "working day", "working days")} after ${inWords(from)} up to and including ` +
          `${inWords(to)}`;
        const bothEnds = `${plural(both, "working day", "working days")} counting both dates`;
        // The words follow the number shown before them.
        return q.kind === "between"
          ? {value: String(after), words: `${oneEnd.slice(String(after).length + 1)}; ${bothEnds} ${where}${backwards}`}
          : {value: String(both), words: `${bothEnds.slice(String(both).length + 1)}, from ${inWords(from)} to ` +
              `${inWords(to)}; ${plural(after, "working day", "working days")} counting the first date out ${where}${backwards}`};
      }
      case "check": {
        const day = a.trim();
        if (cal.isWorkingDay(day)) return {value: "working day", words: `${inWords(day)} is a working day ${where}`};
        const off = cal.days(day, day, {off: true})[0].name;
        const y = Number(day.slice(0, 4));
        const moved = cal.holidays(y).filter((h) => h.date === day && h.actual);
        // "Name (observed; falls on ...)", each holiday named when the day holds several.
        const notes = moved.map((h) => (h.name === off ? observedNote(h) : `${h.name}: ${observedNote(h)}`));
        const why = off === "weekend" ? "the weekend" : off + (notes.length ? ` (${notes.join("; ")})` : "");
        return {value: off, words: `${inWords(day)} is not a working day: ${why} ${where}`};
      }
      case "holidays": {
        const y = year(a, "YEAR");
        const list = cal.holidays(y);
        const rows = list.map((h) => el("tr", {},
          el("td", {}, el("time", {datetime: h.date}, h.date)), el("td", {}, weekdayOf(h.date).slice(0, 3)),
          el("td", {}, h.name), el("td", {}, h.actual ? `(${observedNote(h)})` : "")));
        const table = el("table", {class: "holidays", "data-test-id": "holidays-table"},
          el("caption", {}, `Holidays observed in ${y} ${where}`),
          el("thead", {}, el("tr", {}, ...["Date", "Day", "Holiday", "Note"].map((t) => el("th", {scope: "col"}, t)))),
          el("tbody", {}, ...rows));
        return {value: String(list.length), words: `${unit(list.length, "holiday", "holidays")} observed in ${y} ${where}`,
                details: table};
      }
      case "months": {
        const y = year(a, "YEAR");
        const firsts = new Int32Array(12), lasts = new Int32Array(12);
        for (let m = 1; m <= 12; ++m) [firsts[m - 1], lasts[m - 1]] = monthDays(y, m);
        const counts = cal.between(firsts, lasts, {inclusive: true});
        const total = counts.reduce((s, n) => s + n, 0);
        const most = Math.max(...counts, 1);
        const rows = [...counts].map((n, m) => el("tr", {},
          el("th", {scope: "row"}, MONTHS[m]),
          el("td", {class: "count"}, String(n)),
          el("td", {class: "bar-cell", "aria-hidden": "true"},
            el("span", {class: "bar", style: `width: ${(100 * n / most).toFixed(1)}%`}))));
        const table = el("table", {class: "months", "data-test-id": "months-chart"},
          el("caption", {}, `Working days of each month of ${y} ${where}`),
          el("thead", {}, el("tr", {}, el("th", {scope: "col"}, "Month"), el("th", {scope: "col"}, "Working days"),
                                     el("th", {scope: "col"}, el("span", {class: "visually-hidden"}, "Bar")))),
          el("tbody", {}, ...rows));
        return {value: String(total), words: `${unit(total, "working day", "working days")} in ${y} ${where}`,
                details: table};
      }
      default: {  // month
        const t = String(a).trim();
        const match = /^(\d{4})-(\d{2})$/.exec(t);
        if (!match) throw new api.DaycountError(`MONTH '${a}': not a month (YYYY-MM)`);
        const y = Number(match[1]), m = Number(match[2]);
        if (m < 1 || m > 12) throw new api.DaycountError(`MONTH '${a}': there is no month ${m}`);
        const [first, last] = monthDays(y, m);
        const firstText = api.fromDayNumber(first), lastText = api.fromDayNumber(last);
        const off = new Map(cal.days(firstText, lastText, {off: true}).map((d) => [d.date, d.name]));
        const working = cal.between(firstText, lastText, {inclusive: true});
        const header = el("tr", {}, ...["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"].map((w, i) =>
          el("th", {scope: "col", abbr: WEEKDAYS[(i + 1) % 7]}, w)));
        const body = el("tbody");
        let row = el("tr");
        const lead = (((first + 4) % 7) + 6) % 7;  // days before the first, from Monday
        for (let i = 0; i < lead; ++i) row.append(el("td", {class: "empty"}));
        for (let n = first; n <= last; ++n) {
          const iso = api.fromDayNumber(n);
          const name = off.get(iso);
          const cell = el("td", name === undefined ? {"data-date": iso} : {class: name === "weekend" ? "off weekend" : "off holiday",
                                                                             "data-date": iso, title: name},
            el("span", {class: "day"}, String(n - first + 1)));
          if (name !== undefined) cell.append(el("span", {class: "visually-hidden"}, ` (day off: ${name})`));
          if (name !== undefined && name !== "weekend") cell.append(el("span", {class: "name", "aria-hidden": "true"}, name));
          row.append(cell);
          if (row.children.length === 7) {
            body.append(row);
            row = el("tr");
          }
        }
        if (row.children.length) {
          while (row.children.length < 7) row.append(el("td", {class: "empty"}));
          body.append(row);
        }
        const grid = el("table", {class: "month", "data-test-id": "month-grid"},
          el("caption", {}, `${MONTHS[m - 1]} ${y} ${where}: days off marked`), el("thead", {}, header), body);
        return {value: String(working),
                words: `${unit(working, "working day", "working days")} in ${MONTHS[m - 1]} ${y}; ` +
                  `${plural(off.size, "day off", "days off")} ${where}`,
                details: grid};
      }
    }
  }

  function showAnswer(q) {
    const box = $("answer");
    const details = $("details");
    let out;
    try {
      out = answer(q);
    } catch (e) {
      if (!(e instanceof api.DaycountError)) throw e;
      box.dataset.value = "";
      box.dataset.fault = e.message;
      box.replaceChildren(el("p", {class: "fault"}, e.message));
      details.replaceChildren();
      return false;
    }
    delete box.dataset.fault;
    box.dataset.value = out.value;
    box.replaceChildren(el("p", {}, el("strong", {class: "value"}, out.value), " ", el("span", {class: "words"}, out.words)));
    details.replaceChildren(...(out.details ? [out.details] : []));
    return true;
  }

  // ---------------------------------------------------------------- the fragment and the history

  // Whether the current history entry is the question being typed: the
  // next change replaces it, until a change is committed (a field left, a
  // choice made) with an answer to show.
  let editing = false;

  function answerForm(commit) {
    showSection();
    const q = formQuestion();
    const answered = showAnswer(q);
    const fragment = fragmentOf(q);
    $("share").href = fragment;
    $("share").textContent = location.href.replace(/#.*$/, "") + fragment;
    if (fragment !== location.hash) {
      if (editing) history.replaceState(null, "", fragment);
      else history.pushState(null, "", fragment);
    }
    editing = !(commit && answered);
  }

  function answerFragment() {
    editing = false;
    const q = fragmentQuestion(location.hash) ||
      {kind: "add", args: ["2027-12-23", "10"], calendar: "us"};
    showQuestion(q);
    showAnswer(q);
    const fragment = fragmentOf(q);
    $("share").href = fragment;
    $("share").textContent = location.href.replace(/#.*$/, "") + fragment;
  }

  // ---------------------------------------------------------------- start

  async function start() {
    try {
      api = await window.daycount;
    } catch (e) {
      $("answer").replaceChildren(el("p", {class: "fault"}, `The calculator did not start: ${e && e.message || e}`));
      return;
    }
    loadFiles();
    fillCalendars();
    const form = $("form");
    form.addEventListener("input", (e) => {
      if (e.target.id === "calendar-file") return;
      if (e.target.id === "calendar") describeCalendar();
      answerForm(false);
    });
    form.addEventListener("change", (e) => {
      if (e.target.id === "calendar-file") readCalendarFile();
      else answerForm(true);
    });
    form.addEventListener("submit", (e) => {
      e.preventDefault();
      answerForm(true);
    });
    window.addEventListener("popstate", answerFragment);
    window.addEventListener("hashchange", answerFragment);
    answerFragment();
    // When the first answer is shown, in ms from the page's start (bench/wasm_peer.mjs reads it).
    performance.mark("daycount-first-answer");
    document.documentElement.dataset.ready = "true";
  }

  start();
})();
