// Loads the playground's module under Node.js and checks each file named on the command
// line as the page does; prints one JSON line per file: {"name", "report"}.
"use strict";
const fs = require("fs");
const path = require("path");

const folder = path.resolve(process.argv[2]);
const createTaviq = require(path.join(folder, "taviq.js"));
createTaviq({wasmBinary: fs.readFileSync(path.join(folder, "taviq.wasm"))}).then((m) => {
  const put = (bytes) => {
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    m.HEAPU8[at + bytes.length] = 0;
    return at;
  };
  for (const name of process.argv.slice(3)) {
    const bytes = fs.readFileSync(name);
    const nameAt = put(Buffer.from(name, "utf8"));
    const at = put(bytes);
    const report = m.UTF8ToString(m._tq_check(nameAt, at, bytes.length));
    m._free(at);
    m._free(nameAt);
    process.stdout.write(JSON.stringify({name, report}) + "\n");
  }
});
