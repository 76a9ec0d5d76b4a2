// The editor's highlighting: a class name for each character of a line, from the
// statement catalogue the module gives (tq_language), read as the grammar reads a line:
// comment lines, a label definition, the statement's keyword (a keyword also matches the
// start of a longer word), SET's option, quoted text with backquote escapes, variables,
// numbers and the comment after ';'. A generated editor grammar can take its place
// through the same call, classesOfLine(line).
"use strict";

function makeHighlighter(language) {
  const byLength = (a, b) => b.keyword.length - a.keyword.length;
  const statements = language.statements.slice().sort(byLength);
  const options = language.options.slice().sort(byLength);

  // The length of the keyword the word starts with, or 0.
  function keywordAt(entries, upper, at) {
    for (const entry of entries) {
      if (!upper.startsWith(entry.keyword, at)) continue;
      let end = at + entry.keyword.length;
      if (entry.prefix) while (end < upper.length && /[A-Z0-9^_]/.test(upper[end])) end++;
      return end - at;
    }
    return 0;
  }

  return function classesOfLine(line) {
    const classes = new Array(line.length).fill("");
    const fill = (from, to, name) => { for (let i = from; i < to && i < line.length; i++) classes[i] = name; };
    const upper = line.toUpperCase();
    let at = 0;
    while (at < line.length && (line[at] === " " || line[at] === "\t")) at++;
    if (at === line.length || line[at] === "*" || line[at] === ";" || line[at] === "\f") {
      fill(0, line.length, "hl-comment");
      return classes;
    }
    const label = /^([A-Za-z0-9@^_]{1,8})[A-Za-z0-9@^_]*:/.exec(line.slice(at));
    if (label) {
      fill(at, at + label[0].length, "hl-label");
      at += label[0].length;
    } else {
      const length = keywordAt(statements, upper, at);
      fill(at, at + length, "hl-keyword");
      if (length > 0 && upper.startsWith("SET", at)) {
        let next = at + length;
        while (next < line.length && line[next] === " ") next++;
        fill(next, next + keywordAt(options, upper, next), "hl-option");
        at = next;
      }
      at += length;
    }
    while (at < line.length) {
      const ch = line[at];
      if (ch === ";") { fill(at, line.length, "hl-comment"); break; }
      if (ch === "\"") {
        let end = at + 1;
        while (end < line.length && line[end] !== "\"") end += line[end] === "`" ? 2 : 1;
        fill(at, end + 1, "hl-string");
        at = end + 1;
        continue;
      }
      const rest = upper.slice(at);
      const variable = /^[NSV][0-9]+/.exec(rest);
      const before = at === 0 ? " " : upper[at - 1];
      if (variable && !/[A-Z0-9_^]/.test(before)) {
        fill(at, at + variable[0].length, "hl-variable");
        at += variable[0].length;
        continue;
      }
      const number = /^(0X[0-9A-F]+|[0-9]+)/.exec(rest);
      if (number && !/[A-Z0-9_^]/.test(before)) {
        fill(at, at + number[0].length, "hl-number");
        at += number[0].length;
        continue;
      }
      at++;
    }
    return classes;
  };
}
