#!/usr/bin/env python3
"""Figures of the playground page: its load size compressed (each file gzip -9, as a
server would send it), and in headless Chromium the time to re-check a 10,000-line
script after a one-character edit (median and worst of 50): the module's check alone,
the page's whole round (check, underlines and list drawn; the textarea's whole value
replaced first, which Chromium lays out again whole), and a character typed into the
editor through to the check drawn and laid out, beside the native
language server's edit-to-diagnostics time (lsp_bench, the same script).
Usage: bench_playground.py PAGE_DIR BIN_DIR"""
import gzip
import pathlib
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browser_test  # noqa: E402  (the same server and browser set-up)

EDITS = 50


def block(n):
    """The 25 clean lines lsp_bench repeats."""
    return [f"* block {n}", f"A{n}:", "N1 = N2 + 3 * (N4 - 1)", "S1 = \"ATDT\" & S2",
            "SET ALARM ON", "IF CONNECTED", "    MESSAGE \"online\"", "ELSE", "    HANGUP",
            "ENDIF", "DO", "    INC N7", "UNTIL N7 GE 5 OR FAILURE", "WHILE NOT EOF",
            "    FREAD S4, 80, N8", "ENDWHILE", "SWITCH N1", "CASE 1", f"    GOSUB B{n}",
            "ENDCASE", "ENDSWITCH", f"GOTO C{n}", f"B{n}:", "RETURN", f"C{n}:"]


TIMING = """
const editor = document.getElementById('script');
editor.value = arguments[0];
check();
const lines = editor.value.split('\\n');
const middle = Math.floor(lines.length / 2);
const module = [], whole = [], laid = [];
for (let i = 0; i < arguments[1]; i++) {
  lines[middle] = i % 2 ? 'N1 = N2 + 3 * (N4 - 1)' : 'N1 = N2 + 3 * (N4 - 2)';
  editor.value = lines.join('\\n');
  const bytes = scriptBytes(editor.value);
  let t = performance.now();
  withString('bench.CMD', (name) => withBytes(bytes, (at, size) => page.module._tq_check(name, at, size)));
  module.push(performance.now() - t);
  lines[middle] = 'N1 = N2 + 3 * (N4 - 3)';
  editor.value = lines.join('\\n');
  t = performance.now();
  check();
  whole.push(performance.now() - t);
}
// A character typed in the middle, as the editor takes it (its input event draws),
// then the check and the layout of both layers.
const at = editor.value.indexOf('(N4 - 3)', editor.value.length / 2) + 6;
for (let i = 0; i < arguments[1]; i++) {
  editor.focus();
  editor.setSelectionRange(at, at + 1);
  const t = performance.now();
  document.execCommand('insertText', false, String(i % 9 + 1));
  clearTimeout(page.checkTimer);
  check();
  void editor.scrollTop;
  void document.getElementById('highlight').getBoundingClientRect().height;
  laid.push(performance.now() - t);
}
return {module, whole, laid, findings: page.findings.length};
"""


def main():
    page, bin_dir = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    total = 0
    for path in sorted(page.iterdir()):
        packed = len(gzip.compress(path.read_bytes(), 9))
        total += packed
        print(f"{path.name:16} {path.stat().st_size:9,} bytes, {packed:9,} gzip -9")
    print(f"{'page load':16} {total:9,} bytes compressed (goal under 1 MB)")

    script = "\n".join(line for n in range(400) for line in block(n)) + "\n"
    server = browser_test.serve(str(page))
    profile = browser_test.tempfile.mkdtemp(prefix="playground-bench-")
    driver = browser_test.start_browser(profile)
    try:
        driver.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        browser_test.WebDriverWait(driver, 30).until(
            lambda d: d.execute_script("return document.body.dataset.ready === '1'"))
        got = driver.execute_script(TIMING, script, EDITS)
    finally:
        driver.quit()
        server.shutdown()
        browser_test.shutil.rmtree(profile, ignore_errors=True)
    print(f"Chromium, 10,000-line script, {got['findings']} findings, {EDITS} edits:")
    for name, key in (("module's check", "module"), ("page's whole round", "whole"),
                      ("typed, checked, laid out", "laid")):
        times = got[key]
        print(f"  {name:26} median {statistics.median(times):6.2f} ms, worst {max(times):6.2f} ms")
    bench = bin_dir / "lsp_bench"
    if bench.exists():
        print("native language server (lsp_bench):")
        print("  " + subprocess.run([str(bench)], capture_output=True, text=True).stdout
              .strip().replace("\n", "\n  "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
