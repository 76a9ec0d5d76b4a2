// The playground page: hands the editor's text to the WebAssembly module (taviq.js) and
// shows what it gives. Every answer comes from the module; this file only moves bytes
// and draws. The editor's lines are handed over with CR LF line ends, as scripts are
// kept on the DOS host; characters beyond one byte become '?'.
"use strict";

const page = {
  module: null,
  highlight: null,
  findings: [],
  annotations: [],
  checkTimer: 0,
};

const $ = (id) => document.getElementById(id);

// The editor's text as the script's bytes: LF becomes CR LF.
function scriptBytes(text) {
  const crlf = text.replace(/\r?\n/g, "\r\n");
  const bytes = new Uint8Array(crlf.length);
  for (let i = 0; i < crlf.length; i++) {
    const code = crlf.charCodeAt(i);
    bytes[i] = code < 256 ? code : 0x3f;
  }
  return bytes;
}

function textOfBytes(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// Calls an entry with the bytes in the module's memory; the pointer is freed after.
function withBytes(bytes, call) {
  const m = page.module;
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  m.HEAPU8[at + bytes.length] = 0;
  try {
    return call(at, bytes.length);
  } finally {
    m._free(at);
  }
}

function withString(text, call) {
  return withBytes(new TextEncoder().encode(text), (at) => call(at));
}

function lastOutput() {
  const m = page.module;
  const at = m._tq_output();
  return m.HEAPU8.slice(at, at + m._tq_output_size());
}

// The check: the report taviq-check --format=json gives, and each finding's
// explanation and quick fix.
function check() {
  const m = page.module;
  const bytes = scriptBytes($("script").value);
  const report = JSON.parse(
      withString("playground.CMD", (name) =>
          withBytes(bytes, (at, size) => m.UTF8ToString(m._tq_check(name, at, size)))));
  page.findings = report.files[0].findings;
  page.annotations = JSON.parse(m.UTF8ToString(m._tq_annotations()));
  draw();
  listFindings(report.summary);
  window.playgroundChecked = $("script").value;  // what the findings shown are of
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;"})[c]);
}

// Where a finding is underlined on its line: from its column to the end of the word
// there, or the line's last character when the column is past the end.
function markRange(line, column) {
  let from = Math.max(0, column - 1);
  if (from >= line.length) from = Math.max(0, line.length - 1);
  let to = from;
  while (to < line.length && line[to] !== " " && line[to] !== "\t") to++;
  if (to === from) to = Math.min(line.length, from + 1);
  return [from, to];
}

// One line drawn: its classes as spans, its findings (indexes into page.findings)
// underlined.
function lineHtml(line, classes, indexes) {
  const mark = new Array(line.length).fill(-1);
  for (const index of indexes) {
    const [from, to] = markRange(line, page.findings[index].column);
    for (let k = from; k < to; k++) if (mark[k] < 0) mark[k] = index;
  }
  let out = "";
  for (let k = 0; k < line.length;) {
    let end = k + 1;
    while (end < line.length && classes[end] === classes[k] && mark[end] === mark[k]) end++;
    const names = [classes[k]];
    let data = "";
    if (mark[k] >= 0) {
      const f = page.findings[mark[k]];
      names.push("mark", "mark-" + f.severity);
      data = ` data-code="${f.code}" data-line="${f.line}" data-column="${f.column}"`;
    }
    out += `<span class="${names.join(" ").trim()}"${data}>${escapeHtml(line.slice(k, end))}</span>`;
    k = end;
  }
  return out;
}

// The highlighted copy of the text under the textarea: one block element a line. A drawing keeps, for each line, its text, its classes,
// the highlighter's state after it and its findings' key; an edit re-highlights the
// lines between the unchanged start and end of the text (and after them while the
// state they start in differs), and only lines whose drawing changed are written.
const layer = {texts: [], starts: [], classes: [], states: [], drawn: [], marks: [], nodes: []};

function findingsKey(indexes) {
  if (!indexes) return "";
  return indexes.map((i) => {
    const f = page.findings[i];
    return `${f.code} ${f.line} ${f.column} ${f.severity}`;
  }).join("|");
}

function draw() {
  const lines = $("script").value.split("\n");
  const old = layer.texts;
  const shortest = Math.min(old.length, lines.length);
  let same = 0;
  while (same < shortest && old[same] === lines[same]) same++;
  let tail = 0;
  while (tail < shortest - same && old[old.length - 1 - tail] === lines[lines.length - 1 - tail]) tail++;

  // The changed lines take the place of the old ones in every column of the drawing.
  const changed = lines.length - same - tail;
  const removed = old.length - same - tail;
  const highlight = $("highlight");
  const nodes = [];
  for (let k = 0; k < changed; k++) nodes.push(document.createElement("span"));
  const after = layer.nodes[same + removed] || null;
  for (const node of layer.nodes.slice(same, same + removed)) node.remove();
  for (const node of nodes) highlight.insertBefore(node, after);
  const blank = () => new Array(changed).fill(null);
  layer.texts.splice(same, removed, ...lines.slice(same, same + changed));
  for (const column of ["starts", "classes", "states", "drawn", "marks"]) {
    layer[column].splice(same, removed, ...blank());
  }
  layer.nodes.splice(same, removed, ...nodes);

  // Highlighting from the first changed line on, and past the changed lines until a
  // line starts in the state it started in before.
  let state = same > 0 ? layer.states[same - 1] : page.highlight.initial;
  for (let i = same; i < lines.length; i++) {
    if (i >= same + changed && layer.starts[i] === state.key) break;
    const r = page.highlight.classesOfLine(lines[i], state);
    layer.starts[i] = state.key;
    layer.classes[i] = r.classes;
    layer.states[i] = r.state;
    state = r.state;
  }

  // A line is written when its classes or its findings differ from its drawing.
  const marks = new Map();
  page.findings.forEach((finding, index) => {
    const i = finding.line - 1;
    if (!marks.has(i)) marks.set(i, []);
    marks.get(i).push(index);
  });
  for (let i = 0; i < lines.length; i++) {
    const indexes = marks.get(i);
    if (layer.drawn[i] === layer.classes[i] && layer.marks[i] === "" && !indexes) continue;
    const key = findingsKey(indexes);
    if (layer.drawn[i] === layer.classes[i] && layer.marks[i] === key) continue;
    layer.nodes[i].innerHTML = lineHtml(lines[i], layer.classes[i], indexes || []);
    layer.drawn[i] = layer.classes[i];
    layer.marks[i] = key;
  }
  syncScroll();
}

function syncScroll() {
  $("highlight").scrollTop = $("script").scrollTop;
  $("highlight").scrollLeft = $("script").scrollLeft;
}

function listFindings(summary) {
  const list = $("findings");
  list.textContent = "";
  page.findings.forEach((finding, index) => {
    const note = page.annotations[index] || {};
    const item = document.createElement("li");
    item.className = finding.severity;
    item.dataset.code = finding.code;
    item.dataset.line = finding.line;
    item.dataset.column = finding.column;
    item.innerHTML =
        `<span class="code">${finding.code}</span> line ${finding.line}, column ` +
        `${finding.column}: ${finding.severity}: <span class="message">` +
        `${escapeHtml(finding.message)}</span><br><span class="explanation">` +
        `${escapeHtml(note.name || "")}: ${escapeHtml(note.summary || "")}</span>`;
    if (note.fix) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "fix";
      button.textContent = "Quick fix: " + note.fix.title;
      button.addEventListener("click", () => applyFix(note.fix));
      item.appendChild(document.createElement("br"));
      item.appendChild(button);
    }
    list.appendChild(item);
  });
  $("finding-count").textContent =
      `(${summary.errors} errors, ${summary.warnings} warnings, ${summary.notes} notes)`;
}

// A fix replaces `count` lines from line `first` with its lines.
function applyFix(fix) {
  const editor = $("script");
  const lines = editor.value.split("\n");
  if (lines.length > 0 && lines[lines.length - 1] === "" && fix.first > lines.length - 1) {
    lines.pop();  // the text ended with a line end: add after the last line
    lines.splice(fix.first - 1, fix.count, ...fix.lines, "");
  } else {
    lines.splice(fix.first - 1, fix.count, ...fix.lines);
  }
  editor.value = lines.join("\n");
  check();
  editor.focus();
  $("status").textContent = "Applied: " + fix.title;
}

function format() {
  const m = page.module;
  const bytes = scriptBytes($("script").value);
  withBytes(bytes, (at, size) => m._tq_format(at, size));
  $("script").value = textOfBytes(lastOutput()).replace(/\r\n/g, "\n");
  check();
  $("status").textContent = "Formatted.";
}

function hex(value) { return value.toString(16).toUpperCase().padStart(2, "0"); }

// A text form: each CR-ended line on a line of its own, bytes outside printable ASCII
// as <XX>. The token vectors of /X: one record a line, its length and bytes in hex.
function showOutput(form, bytes) {
  if (form === "/X") {
    const lines = [];
    for (let at = 0; at + 2 <= bytes.length;) {
      const length = bytes[at] | (bytes[at + 1] << 8);
      const record = Array.from(bytes.subarray(at + 2, at + 2 + length), hex);
      lines.push(`${String(length).padStart(3)}: ${record.join(" ")}`);
      at += 2 + length;
    }
    return lines.join("\n");
  }
  let text = "";
  for (const b of bytes) {
    if (b === 13) text += "\n";
    else if (b >= 32 && b < 127) text += String.fromCharCode(b);
    else text += `<${hex(b)}>`;
  }
  return text;
}

function strip() {
  const m = page.module;
  const form = document.querySelector("input[name=form]:checked").value;
  const bytes = scriptBytes($("script").value);
  const switches = form + ($("keep").checked ? " /K" : "");
  const code = withString(switches, (text) =>
      withBytes(bytes, (at, size) => m._tq_strip(text, at, size)));
  const output = $("strip-output");
  output.dataset.form = form;
  output.dataset.exit = code;
  output.textContent = m._tq_output_kept() ? showOutput(form, lastOutput())
                                           : "(no output: the run deleted it after syntax errors)";
  $("strip-console").textContent = m.UTF8ToString(m._tq_console()).replace(/\r\n/g, "\n");
  $("status").textContent = `Stripped with ${switches}: exit code ${code}.`;
}

function translate() {
  const m = page.module;
  const answer = JSON.parse(withString($("english").value, (at) => m.UTF8ToString(m._tq_translate(at))));
  const body = $("speech").tBodies[0];
  body.textContent = "";
  answer.words.forEach((word, i) => {
    const row = body.insertRow();
    row.insertCell().textContent = word;
    row.insertCell().textContent = answer.phonemes[i];
  });
  $("phoneme-line").textContent = answer.line;
}

// The share link carries the script in the fragment, which no request sends.
function share() {
  const link = $("share-link");
  link.href = location.href.split("#")[0] + "#script=" + encodeURIComponent($("script").value);
  link.hidden = false;
  link.focus();
  $("status").textContent = "The link holds the script; copy it from the page.";
}

function loadFragment() {
  const match = /^#script=(.*)$/s.exec(location.hash);
  if (!match) return false;
  try {
    $("script").value = decodeURIComponent(match[1]);
  } catch (e) {
    $("status").textContent = "The link's script could not be read.";
    return false;
  }
  return true;
}

const kExample = [
  "; Dial the office and log in.",
  "SET BAUD 9600",
  "DO",
  "    DIAL \"555-0142\"",
  "    WAIT \"CONNECT\", 45",
  "UNTIL CONNECTED",
  "GOSUB LOGIN",
  "HANGUP",
  "",
].join("\n");

// The module and the editors' generated grammar, both fetched once at load.
Promise.all([createTaviq(), fetch("taviq.tmLanguage.json").then((r) => {
  if (!r.ok) throw new Error("taviq.tmLanguage.json: " + r.status);
  return r.json();
})]).then(([module, grammar]) => {
  page.module = module;
  page.highlight = makeHighlighter(grammar);
  const editor = $("script");
  if (!loadFragment()) editor.value = kExample;
  editor.addEventListener("input", () => {
    draw();
    clearTimeout(page.checkTimer);
    page.checkTimer = setTimeout(check, 120);
  });
  editor.addEventListener("scroll", syncScroll);
  editor.addEventListener("keydown", (event) => {
    if (event.key === "Tab" && !event.shiftKey && !event.ctrlKey && !event.altKey) {
      // Tab moves on, as everywhere; Ctrl+I inserts one.
      return;
    }
    if (event.key === "i" && event.ctrlKey) {
      event.preventDefault();
      document.execCommand("insertText", false, "\t");
    }
  });
  window.addEventListener("hashchange", () => { if (loadFragment()) check(); });
  $("format").addEventListener("click", format);
  $("share").addEventListener("click", share);
  $("strip").addEventListener("click", strip);
  $("translate").addEventListener("click", translate);
  $("english").addEventListener("keydown", (event) => { if (event.key === "Enter") translate(); });
  check();
  translate();
  $("status").textContent = "Ready.";
  document.body.dataset.ready = "1";
}, (error) => {
  $("status").textContent = "The checker could not be loaded: " + error;
});
