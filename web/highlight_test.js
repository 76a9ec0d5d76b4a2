// The page's highlighter (page/highlight.js) over the generated TextMate grammar: the
// chosen places the editor grammar's test names have the page's class of their scope;
// over the example and every golden fixture each character's class is the one VS
// Code's engine (vscode-textmate with vscode-oniguruma) gives through the same scope
// table; patterns JavaScript would read otherwise are refused; a small grammar of its
// own shows regions carried from line to line.
//   node highlight_test.js GRAMMAR_JSON EXAMPLE_CMD GOLDEN_FOLDER
"use strict";
const fs = require("fs");
const path = require("path");
const {INITIAL, check, linesOf, fixtureScripts, loadGrammar, finish, run} =
    require(path.join(__dirname, "..", "lsp", "editor", "textmate", "reference_engine.js"));
const {makeHighlighter, classOfScope} = require(path.join(__dirname, "page", "highlight.js"));

const [grammarFile, exampleFile, goldenDir] = process.argv.slice(2);

// The page's classes of each line, the state carried on as the page carries it.
function pageClasses(highlighter, lines) {
  let state = highlighter.initial;
  return lines.map((line) => {
    const r = highlighter.classesOfLine(line, state);
    state = r.state;
    return r.classes;
  });
}

// The reference engine's class of each character: its innermost scope with a class.
function engineClasses(grammar, lines) {
  let stack = INITIAL;
  return lines.map((line) => {
    const r = grammar.tokenizeLine(line, stack);
    stack = r.ruleStack;
    const classes = new Array(line.length).fill("");
    for (const t of r.tokens) {
      let name = "";
      for (const scope of t.scopes) name = classOfScope(scope) || name;
      for (let i = t.startIndex; i < Math.min(t.endIndex, line.length); i++) classes[i] = name;
    }
    return classes;
  });
}

async function main() {
  const raw = JSON.parse(fs.readFileSync(grammarFile, "utf8"));
  const highlighter = makeHighlighter(raw);

  // The places the editor grammar's test names, with the page's class of its scope.
  const example = linesOf(exampleFile);
  const exampleClasses = pageClasses(highlighter, example);
  const places = [
    ["; DIALUP.CMD", 2, "hl-comment"],         // comment.line
    ["SET BAUD 9600", 0, "hl-keyword"],        // keyword.control.statement
    ["SET BAUD 9600", 4, "hl-option"],         // support.type.option
    ["SET BAUD 9600", 9, "hl-number"],         // constant.numeric
    ["EMULATE VT100", 0, "hl-keyword"],
    ["S1 = \"555-0142\"", 0, "hl-variable"],   // variable.other.string
    ["S1 = \"555-0142\"", 3, "hl-operator"],   // keyword.operator
    ["S1 = \"555-0142\"", 6, "hl-string"],     // string.quoted.double
    ["; the office system", 2, "hl-comment"],  // comment.line.semicolon
    ["N1 = N1 + 1", 5, "hl-variable"],         // variable.other.numeric
    ["N1 = N1 + 1", 8, "hl-operator"],
    ["MESSAGE \"Dialling \"", 0, "hl-keyword"],
    ["IF NOT CONNECTED", 3, "hl-operator"],    // keyword.operator.word
    ["UNTIL CONNECTED OR N1 GE 5", 16, "hl-operator"],
    ["UNTIL CONNECTED OR N1 GE 5", 22, "hl-operator"],
  ];
  for (const [text, offset, want] of places) {
    const i = example.findIndex((l) => l.includes(text));
    check(i >= 0, `the example holds "${text}"`);
    if (i < 0) continue;
    const column = example[i].indexOf(text) + offset;
    const got = exampleClasses[i][column];
    check(got === want, `example line ${i + 1} column ${column} ("${text}" + ${offset}) is ${want}: ${got}`);
  }
  // Lines of their own: [line, column, class].
  const cases = [
    ["LOGIN:", 0, "hl-label"],                     // a label definition
    ["LOGIN:", 5, "hl-label"],                     // its colon
    ["    GOSUB LOGIN", 4, "hl-keyword"],
    ["    GOSUB LOGIN", 10, "hl-label"],           // a jump's label
    ["goto login ; back", 0, "hl-keyword"],        // keywords in lower case
    ["goto login ; back", 5, "hl-label"],
    ["goto login ; back", 11, "hl-comment"],       // a trailing comment
    ["  SET alarm on", 6, "hl-option"],            // an option in lower case
    ["  SET alarm on", 2, "hl-keyword"],
    ["MESSAGE \"a`\"b\" N1", 10, "hl-escape"],     // a backquote escape in a string
    ["MESSAGE \"a`\"b\" N1", 12, "hl-string"],     // the string goes on past it
    ["MESSAGE \"a`\"b\" N1", 15, "hl-variable"],   // and ends at its own quote
    ["MESSAGE \"open", 12, "hl-string"],           // an unclosed string ends with its line
    ["GOTOX N1", 0, ""],                           // a whole keyword as part of a longer word
    ["MESSAGEX N1", 7, "hl-keyword"],              // a "~" keyword in a longer spelling
    ["* star comment \"x\"", 15, "hl-comment"],    // a comment line holds no string
    ["\fpage", 2, "hl-comment"],                   // a form feed line
    ["N1 = 0x1F", 5, "hl-number"],
    ["N1 = AN1", 6, ""],                           // N1 inside a word is no variable
  ];
  const lineClasses = pageClasses(highlighter, cases.map((c) => c[0]));
  cases.forEach(([line, column, want], i) => {
    const got = lineClasses[i][column];
    check(got === want, `"${line}" column ${column} is "${want}": "${got}"`);
    check(lineClasses[i].length === line.length, `"${line}" has a class for each character`);
  });
  check(pageClasses(highlighter, ["MESSAGE \"open"]).length === 1 &&
        highlighter.classesOfLine("MESSAGE \"open", highlighter.initial).state.key ===
            highlighter.initial.key, "an unclosed string leaves no region open");

  // Every character of the example and the golden fixtures as the reference engine has it.
  const engine = await loadGrammar(grammarFile);
  const files = fixtureScripts(exampleFile, goldenDir);
  let characters = 0;
  for (const file of files) {
    const lines = linesOf(file);
    const want = engineClasses(engine, lines);
    const got = pageClasses(highlighter, lines);
    lines.forEach((line, i) => {
      characters += line.length;
      const column = want[i].findIndex((c, k) => got[i][k] !== c);
      check(column < 0 && got[i].length === line.length,
            `${path.relative(goldenDir, file)}:${i + 1} column ${column}: "${got[i][column]}", ` +
                `the engine's "${want[i][column]}" (${line})`);
    });
  }

  // Patterns JavaScript reads otherwise are refused; the leading (?i) is read.
  const refused = [
    ["a flag inside", "a(?i)b"],
    ["a scoped flag", "(?i:ab)"],
    ["the match start", "\\Gab"],
    ["the text start", "\\Aab"],
    ["a possessive repeat", "a*+b"],
    ["an atomic group", "(?>ab)"],
    ["a hex escape in braces", "\\x{41}"],
    ["a POSIX bracket", "[[:alpha:]]"],
  ];
  for (const [what, pattern] of refused) {
    let threw = false;
    try {
      makeHighlighter({patterns: [{match: pattern, name: "comment"}]});
    } catch (e) {
      threw = true;
    }
    check(threw, `${what} (${pattern}) is refused`);
  }
  let read = true;
  try {
    makeHighlighter({patterns: [{include: "#missing"}]});
    read = false;
  } catch (e) {
    read = true;
  }
  check(read, "an include of a missing rule is refused");

  // A region over lines, its end naming the begin's text, captures and $self.
  const own = makeHighlighter({
    patterns: [{include: "#block"}, {match: "(x)(y)", captures: {"2": {name: "string.y"}}}],
    repository: {
      block: {begin: "<(\\w+)>", end: "</\\1>", name: "comment.block",
              patterns: [{include: "$self"}, {match: "n\\d", name: "constant.numeric.n"}]},
    },
  });
  const ownLines = ["a <tag> n1", "xy n2 </other>", "</tag> xy"];
  const ownClasses = pageClasses(own, ownLines);
  const ownCases = [
    [0, 0, ""], [0, 3, "hl-comment"], [0, 8, "hl-number"],
    [1, 0, "hl-comment"], [1, 1, "hl-string"], [1, 3, "hl-number"], [1, 8, "hl-comment"],
    [2, 2, "hl-comment"], [2, 7, ""], [2, 8, "hl-string"],
  ];
  for (const [line, column, want] of ownCases) {
    check(ownClasses[line][column] === want,
          `own grammar line ${line + 1} column ${column} is "${want}": "${ownClasses[line][column]}"`);
  }
  let state = own.initial;
  const keys = ownLines.map((line) => (state = own.classesOfLine(line, state).state).key);
  check(keys[0] !== own.initial.key && keys[1] === keys[0] && keys[2] === own.initial.key,
        `the region stays open to its own end: ${JSON.stringify(keys)}`);

  finish(`${files.length} files, ${characters} characters`);
}

run(main);
