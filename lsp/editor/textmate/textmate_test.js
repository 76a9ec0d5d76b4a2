// The generated TextMate grammar through VS Code's own engine (vscode-textmate with
// vscode-oniguruma): chosen places of the shipped example have their scopes, and over
// every golden fixture comment lines, strings and label definitions are scoped as
// such and every line is read to its end.
//   node textmate_test.js GRAMMAR_JSON EXAMPLE_CMD GOLDEN_FOLDER
"use strict";
const path = require("path");
const {INITIAL, check, linesOf, fixtureScripts, loadGrammar, finish, run} =
    require(path.join(__dirname, "reference_engine.js"));

const [grammarFile, exampleFile, goldenDir] = process.argv.slice(2);

// Each line's tokens: [{start, end, scopes}].
function tokenize(grammar, lines) {
  let stack = INITIAL;
  return lines.map((line) => {
    const r = grammar.tokenizeLine(line, stack);
    stack = r.ruleStack;
    return r.tokens.map((t) => ({ start: t.startIndex, end: Math.min(t.endIndex, line.length), scopes: t.scopes }));
  });
}

function scopesAt(tokens, column) {
  for (const t of tokens) if (column >= t.start && column < t.end) return t.scopes;
  return [];
}

async function main() {
  const grammar = await loadGrammar(grammarFile);
  check(grammar !== null, "the grammar loads");

  // Chosen places of the example: [text to find on its line, offset in it, scope].
  const example = linesOf(exampleFile);
  const exampleTokens = tokenize(grammar, example);
  const places = [
    ["; DIALUP.CMD", 2, "comment.line.taviq"],
    ["SET BAUD 9600", 0, "keyword.control.statement.taviq"],
    ["SET BAUD 9600", 4, "support.type.option.taviq"],
    ["SET BAUD 9600", 9, "constant.numeric.taviq"],
    ["EMULATE VT100", 0, "keyword.control.statement.taviq"],
    ["S1 = \"555-0142\"", 0, "variable.other.string.taviq"],
    ["S1 = \"555-0142\"", 3, "keyword.operator.taviq"],
    ["S1 = \"555-0142\"", 6, "string.quoted.double.taviq"],
    ["; the office system", 2, "comment.line.semicolon.taviq"],
    ["N1 = N1 + 1", 5, "variable.other.numeric.taviq"],
    ["N1 = N1 + 1", 8, "keyword.operator.taviq"],
    ["MESSAGE \"Dialling \"", 0, "keyword.control.statement.taviq"],
    ["IF NOT CONNECTED", 3, "keyword.operator.word.taviq"],
    ["UNTIL CONNECTED OR N1 GE 5", 16, "keyword.operator.word.taviq"],
    ["UNTIL CONNECTED OR N1 GE 5", 22, "keyword.operator.word.taviq"],
  ];
  for (const [text, offset, scope] of places) {
    const i = example.findIndex((l) => l.includes(text));
    check(i >= 0, `the example holds "${text}"`);
    if (i < 0) continue;
    const column = example[i].indexOf(text) + offset;
    const scopes = scopesAt(exampleTokens[i], column);
    check(scopes.includes(scope), `line ${i + 1} column ${column} ("${text}" + ${offset}) is ${scope}: ${scopes.join(" ")}`);
  }
  // A label definition and a jump's label.
  const extra = tokenize(grammar, ["LOGIN:", "    GOSUB LOGIN", "goto login ; back", "  SET alarm on"]);
  check(scopesAt(extra[0], 0).includes("entity.name.label.taviq"), "a label definition");
  check(scopesAt(extra[1], 10).includes("entity.name.label.taviq"), "GOSUB's label");
  check(scopesAt(extra[2], 0).includes("keyword.control.statement.taviq"), "a keyword in lower case");
  check(scopesAt(extra[2], 5).includes("entity.name.label.taviq"), "goto's label");
  check(scopesAt(extra[2], 11).includes("comment.line.semicolon.taviq"), "a trailing comment");
  check(scopesAt(extra[3], 6).includes("support.type.option.taviq"), "an option in lower case");

  // Every golden fixture and the example: comment lines whole, quoted text as
  // strings, label definitions as labels, every line read to its end.
  const files = fixtureScripts(exampleFile, goldenDir);
  let lines = 0;
  for (const file of files) {
    const text = linesOf(file);
    const tokens = tokenize(grammar, text);
    text.forEach((line, i) => {
      lines++;
      const where = `${path.relative(goldenDir, file)}:${i + 1}`;
      const last = tokens[i].length ? tokens[i][tokens[i].length - 1].end : 0;
      check(last === line.length, `${where} is read to its end`);
      if (/^\s*[;*]/.test(line)) {
        const first = line.search(/[;*]/);
        check(scopesAt(tokens[i], first).some((s) => s.startsWith("comment.")), `${where} is a comment`);
      }
      const label = /^([A-Za-z0-9@^_]+):/.exec(line);
      if (label && !/^\s*[;*]/.test(line)) {
        check(scopesAt(tokens[i], 0).includes("entity.name.label.taviq"), `${where} defines a label`);
      }
      const quoted = /^[^;"]*"([^"`]+)"/.exec(line);
      if (quoted && !/^\s*[;*]/.test(line)) {
        const at = line.indexOf('"') + 1;
        check(scopesAt(tokens[i], at).includes("string.quoted.double.taviq"), `${where} column ${at} is a string`);
      }
    });
  }
  finish(`${files.length} files, ${lines} lines`);
}

run(main);
