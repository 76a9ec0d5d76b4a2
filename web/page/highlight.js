// The editor's highlighting: the generated TextMate grammar (taviq.tmLanguage.json, the
// one the editors use) applied line by line. Its patterns are plain enough for
// JavaScript's RegExp once a leading "(?i)" becomes the "i" flag; a construct that
// would read differently here is refused when the grammar is loaded. Read as TextMate
// reads it: at each place the pattern matching earliest wins, the first listed on a
// tie (an open region's end before its patterns); match, begin/end, name, contentName,
// captures, beginCaptures, endCaptures, patterns, repository and include.
"use strict";

// The page's class of a scope: the first entry that is the scope or a prefix of it at a
// dot. The innermost scope with a class gives a character its class.
const kScopeClasses = [
  ["comment", "hl-comment"],
  ["entity.name.label", "hl-label"],
  ["punctuation.separator.label", "hl-label"],
  ["keyword.control", "hl-keyword"],
  ["keyword.operator", "hl-operator"],
  ["support.type.option", "hl-option"],
  ["constant.character.escape", "hl-escape"],
  ["string", "hl-string"],
  ["variable", "hl-variable"],
  ["constant.numeric", "hl-number"],
];

function classOfScope(scope) {
  if (!scope) return null;
  for (const [prefix, name] of kScopeClasses) {
    if (scope === prefix || scope.startsWith(prefix + ".")) return name;
  }
  return null;
}

// A pattern as a RegExp ("dg": capture places, searched from lastIndex).
function compilePattern(source) {
  let flags = "dg";
  let body = source;
  if (body.startsWith("(?i)")) {
    flags += "i";
    body = body.slice(4);
  }
  // Oniguruma forms that JavaScript lacks or reads otherwise.
  const foreign = /\(\?[imx-]|\(\?>|\\[AGzZhHKRX]|\\[pP]\{|\\x\{|[*+?}][+]|\[\[:/;
  if (foreign.test(body)) throw new Error(`pattern not readable here: ${source}`);
  return new RegExp(body, flags);
}

function makeHighlighter(grammar) {
  const repository = grammar.repository || {};
  const compiled = new Map();  // raw rule -> compiled rule
  let nextId = 0;

  function compile(raw) {
    let rule = compiled.get(raw);
    if (rule) return rule;
    rule = {id: nextId++, name: raw.name, contentName: raw.contentName, list: null, raw};
    compiled.set(raw, rule);
    if (raw.match !== undefined) {
      rule.match = compilePattern(raw.match);
      rule.captures = raw.captures;
    } else if (raw.begin !== undefined) {
      rule.begin = compilePattern(raw.begin);
      rule.end = compilePattern(raw.end);
      rule.beginCaptures = raw.beginCaptures || raw.captures;
      rule.endCaptures = raw.endCaptures || raw.captures;
      rule.endLast = !!raw.applyEndPatternLast;
    }
    return rule;
  }

  function resolve(include) {
    if (include === "$self" || include === "$base") return grammar;
    if (include.startsWith("#") && repository[include.slice(1)]) return repository[include.slice(1)];
    throw new Error(`include not found: ${include}`);
  }

  // The match and begin rules a pattern list stands for, includes and pattern-only
  // rules opened in place, each once.
  function flatten(patterns, out, seen) {
    for (let raw of patterns || []) {
      if (raw.include !== undefined) raw = resolve(raw.include);
      if (seen.has(raw)) continue;
      seen.add(raw);
      if (raw.match !== undefined || raw.begin !== undefined) out.push(compile(raw));
      else flatten(raw.patterns, out, seen);
    }
    return out;
  }

  function listOf(rule) {
    if (!rule.list) rule.list = flatten(rule.raw.patterns, [], new Set());
    return rule.list;
  }

  const root = {id: -1, raw: grammar, list: null};
  listOf(root);
  for (const rule of compiled.values()) if (rule.begin) listOf(rule);

  // The earliest match from `at`: [rule, match, isEnd] or null.
  function scan(line, at, frame) {
    let best = null;
    const consider = (rule, regex, isEnd) => {
      regex.lastIndex = at;
      const m = regex.exec(line);
      if (m && (!best || m.index < best[1].index)) best = [rule, m, isEnd];
    };
    const rule = frame.rule;
    if (rule.end && !rule.endLast) consider(rule, frame.end, true);
    for (const candidate of listOf(rule)) consider(candidate, candidate.match || candidate.begin, false);
    if (rule.end && rule.endLast) consider(rule, frame.end, true);
    return best;
  }

  // The end pattern of a region as its begin left it: back-references to the begin's
  // groups take their text.
  function endOf(rule, m) {
    if (!/\\[1-9]/.test(rule.raw.end)) return rule.end;
    const text = rule.raw.end.replace(/\\([1-9])/g, (_, n) =>
        (m[n] || "").replace(/[\\^$.*+?()[\]{}|]/g, "\\$&"));
    return compilePattern(text);
  }

  // classesOfLine(line, state) -> {classes, state}: a class name (or "") for each
  // character, and the state the next line starts in. A state is a stack of open
  // regions; its key names it for caches.
  function classesOfLine(line, state) {
    const classes = new Array(line.length).fill("");
    const paint = (from, to, name) => {
      if (!name) return;
      for (let i = Math.max(0, from); i < to && i < line.length; i++) classes[i] = name;
    };
    const paintCaptures = (captures, m) => {
      if (!captures) return;
      for (let g = 0; g < m.indices.length; g++) {
        const place = m.indices[g];
        if (place && captures[g]) paint(place[0], place[1], classOfScope(captures[g].name));
      }
    };
    const stack = state ? state.frames.slice() : [{rule: root, end: null, at: -1}];
    const regionClass = () => {
      for (let i = stack.length - 1; i > 0; i--) {
        const c = classOfScope(stack[i].rule.contentName) || classOfScope(stack[i].rule.name);
        if (c) return c;
      }
      return "";
    };
    let at = 0;
    let stalled = 0;
    while (at <= line.length) {
      const frame = stack[stack.length - 1];
      const found = scan(line, at, frame);
      if (!found) {
        paint(at, line.length, regionClass());
        break;
      }
      const [rule, m, isEnd] = found;
      const start = m.index;
      const end = start + m[0].length;
      paint(at, start, regionClass());
      if (isEnd) {
        paint(start, end, classOfScope(rule.name) || regionClass());
        paintCaptures(rule.endCaptures, m);
        stack.pop();
      } else if (rule.begin) {
        paint(start, end, classOfScope(rule.name) || regionClass());
        stack.push({rule, end: endOf(rule, m), at: start});
        paintCaptures(rule.beginCaptures, m);
      } else {
        paint(start, end, classOfScope(rule.name) || regionClass());
        paintCaptures(rule.captures, m);
      }
      // An empty match moves nothing on: step past one character after two in a row
      // at one place, so no pattern can hold the line still.
      if (end === at) {
        if (++stalled >= 2) {
          stalled = 0;
          if (at === line.length) break;
          at++;
        }
      } else {
        stalled = 0;
        at = end;
      }
    }
    const frames = stack;
    return {classes, state: {frames, key: frames.map((f) => f.rule.id + (f.end ? f.end.source : "")).join("\n")}};
  }

  return {initial: {frames: [{rule: root, end: null, at: -1}], key: "-1"}, classesOfLine};
}

if (typeof module !== "undefined") module.exports = {makeHighlighter, classOfScope, kScopeClasses};
