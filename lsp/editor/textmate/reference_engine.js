// What the tests of the TextMate grammar share: VS Code's own engine (vscode-textmate
// with vscode-oniguruma) loading the grammar, a script's lines as taviq reads them, the
// scripts the tests run over, and the count of failed checks.
"use strict";
const fs = require("fs");
const path = require("path");
const vsctm = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAIL " + what);
  }
}

// The lines of a script as taviq reads them (CR, CR LF or LF end a line).
function linesOf(file) {
  return fs.readFileSync(file, "latin1").split(/\r\n|\r|\n/);
}

// The example, then every .CMD script of the golden cases.
function fixtureScripts(exampleFile, goldenDir) {
  const files = [exampleFile];
  for (const c of fs.readdirSync(goldenDir)) {
    for (const f of fs.readdirSync(path.join(goldenDir, c))) {
      const file = path.join(goldenDir, c, f);
      if (/\.cmd$/i.test(f) && fs.statSync(file).isFile()) files.push(file);
    }
  }
  return files;
}

// The grammar in the file, as the engine reads it.
async function loadGrammar(grammarFile) {
  const wasm = fs.readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm")).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (p) => new oniguruma.OnigScanner(p),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => vsctm.parseRawGrammar(fs.readFileSync(grammarFile, "utf8"), grammarFile),
  });
  return registry.loadGrammar("source.taviq");
}

// Prints the summary and ends the run, failed where any check failed.
function finish(summary) {
  console.log(`${summary}, ${failures} failures`);
  process.exit(failures === 0 ? 0 : 1);
}

// Runs the test's main, a thrown error failing it.
function run(main) {
  main().catch((e) => {
    console.log("FAIL " + e.stack);
    process.exit(1);
  });
}

module.exports = {INITIAL: vsctm.INITIAL, check, linesOf, fixtureScripts, loadGrammar, finish, run};
