// make_page.mjs - the page's folder from the package's files: index.html,
// style.css and app.js copied, and daycount.classic.js made from the
// package's day count (daycount_wasm.mjs, core.js and daycount.js) as a
// classic script.  The page counts days alone: it loads no working hours.
//
//   node make_page.mjs PACKAGE_FOLDER WEB_SOURCE_FOLDER OUT_FOLDER
//
// A page opened from file:// may run no ES module and fetch no file, so the
// package's three modules become one script that sets `daycount` (a global) to
// a promise of the package's exports.  Each text replaced below must occur
// exactly once, or this fails: a change of Emscripten's output or of
// daycount.js's first and last lines is then seen here, not in a browser.
import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from "node:fs";
import {join} from "node:path";

const [packageFolder, webFolder, outFolder] = process.argv.slice(2);
if (!outFolder) {
  console.error("usage: node make_page.mjs PACKAGE_FOLDER WEB_SOURCE_FOLDER OUT_FOLDER");
  process.exit(2);
}

function replaceOnce(text, what, by, file) {
  const at = text.indexOf(what);
  if (at < 0 || text.indexOf(what, at + 1) >= 0) {
    console.error(`make_page.mjs: ${file} holds '${what}' ${at < 0 ? "nowhere" : "more than once"}`);
    process.exit(1);
  }
  return text.slice(0, at) + by + text.slice(at + what.length);
}

const wasmFile = join(packageFolder, "daycount_wasm.mjs");
let wasm = readFileSync(wasmFile, "utf8");
// The module's own address: unused, its WebAssembly being inline.
wasm = replaceOnce(wasm, "import.meta.url", "undefined", wasmFile);
wasm = replaceOnce(wasm, "export default DaycountWasm;", "", wasmFile);

// The one line `export {...};` of a file, or a failure.
function exportLine(text, file) {
  const exported = /^export \{([^}]*)\};$/m.exec(text);
  if (!exported) {
    console.error(`make_page.mjs: ${file} has no line 'export {...};'`);
    process.exit(1);
  }
  return exported;
}

// core.js in place of daycount.js's import of it, its exports names of the
// script's scope.
const coreFile = join(packageFolder, "core.js");
let core = readFileSync(coreFile, "utf8");
core = replaceOnce(core, exportLine(core, coreFile)[0], "", coreFile);

const apiFile = join(packageFolder, "daycount.js");
let api = readFileSync(apiFile, "utf8");
api = replaceOnce(api, 'import DaycountWasm from "./daycount_wasm.mjs";', "", apiFile);
const coreImport = /^import \{[^}]*\} from "\.\/core\.js";$/m.exec(api);
if (!coreImport) {
  console.error(`make_page.mjs: ${apiFile} has no line 'import {...} from "./core.js";'`);
  process.exit(1);
}
api = replaceOnce(api, coreImport[0], core, apiFile);
const exported = exportLine(api, apiFile);
api = replaceOnce(api, exported[0], `return {${exported[1]}};`, apiFile);

const script = `// daycount.classic.js - the package daycount as a classic script, made by
// make_page.mjs from daycount_wasm.mjs, core.js and daycount.js: \`daycount\`
// is a promise of the package's exports.
var daycount = (function () {
"use strict";
${wasm}
return (async function () {
${api}
})();
})();
`;

mkdirSync(outFolder, {recursive: true});
writeFileSync(join(outFolder, "daycount.classic.js"), script);
for (const file of ["index.html", "style.css", "app.js"]) copyFileSync(join(webFolder, file), join(outFolder, file));
