// daycount.js - the package `daycount`: the business-day engine of the
// daycount programs, built for WebAssembly (daycount_wasm.mjs, made by the
// wasm build from bindings.cpp), behind a JavaScript API (daycount.d.ts is
// its manual).  Working hours are in "daycount/hours" (hours.js), a module
// of their own: this one carries no time zones.
//
//   import {Calendar} from "daycount";
//   const us = Calendar.named("us");
//   us.add("2027-12-23", 10);                         // "2028-01-10"
//   us.between("2027-01-01", "2027-12-31");           // 249
//
// The module is instantiated once, here, before the package's first use
// (top-level await), so every call is synchronous.  The calls are core.js's.
// The page (web/) runs this same file as a classic script: web/make_page.mjs
// wraps it with core.js, which relies on three lines kept as they are: the
// two imports below and the one `export {...}` at the end.
import DaycountWasm from "./daycount_wasm.mjs";
import {DaycountError, dayCount, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers} from "./core.js";

const {Calendar, version} = dayCount(await DaycountWasm());

export {Calendar, DaycountError, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers, version};
