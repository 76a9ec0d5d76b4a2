#!/usr/bin/env python3
"""The playground in a real browser: headless Chromium driven by chromedriver, the page
served over 127.0.0.1. Types a script with errors and compares the underlined findings
with taviq-check's, applies a quick fix, formats (against taviq-fmt), strips (against
taviq's output file), translates a sentence (against zsay -x --no-lexicon), follows a
share link, and keeps a screenshot in ARTEFACT_DIR. Skips (exit 77) when Chromium,
chromedriver or Selenium is missing.
Usage: browser_test.py PAGE_DIR BIN_DIR ARTEFACT_DIR"""
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# One finding of each kind the page must underline: an overlapped closer, an undefined
# label (whose quick fix defines it), a syntax error, a variable out of range and a
# domain left open.
TYPED = ("; typed in the browser\n"
         "DO\n"
         "    INC N1\n"
         "ENDWHILE\n"
         "GOTO NOWHERE\n"
         "MESSAGE \"hello\" world\n"
         "S1 = S30\n"
         "WHILE N1 LT 3\n"
         "  wait \"OK\", 5\n")
SENTENCE = "Dial 555-0142 at 9:30 on May 3rd, Dr. Jones."

failures = []


def expect(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1")


def native_findings(taviq_check, script):
    done = subprocess.run([taviq_check, "--format=json", "-"], input=script, capture_output=True)
    return [(f["code"], f["line"], f["column"], f["severity"], f["message"])
            for f in json.loads(done.stdout)["files"][0]["findings"]]


def native_strip(taviq, form, script):
    with tempfile.TemporaryDirectory() as folder:
        (pathlib.Path(folder) / "IN.CMD").write_bytes(script)
        done = subprocess.run([taviq, form, "IN.CMD", "OUT.SCR"], cwd=folder, capture_output=True)
        out = pathlib.Path(folder) / "OUT.SCR"
        return done.returncode, out.read_bytes() if out.exists() else None


def shown(form, data):
    """The output as the page shows it: text forms a line per CR, other bytes as <XX>;
    /X a record a line, its length and its bytes in hex."""
    if form == "/X":
        lines, at = [], 0
        while at + 2 <= len(data):
            length = data[at] | data[at + 1] << 8
            lines.append(f"{length:3}: " + " ".join(f"{b:02X}" for b in data[at + 2:at + 2 + length]))
            at += 2 + length
        return "\n".join(lines)
    return "".join("\n" if b == 13 else chr(b) if 32 <= b < 127 else f"<{b:02X}>" for b in data)


def page_findings(driver):
    return [(li.get_attribute("data-code"), int(li.get_attribute("data-line")),
             int(li.get_attribute("data-column")), li.get_attribute("class"),
             li.find_element(By.CLASS_NAME, "message").text)
            for li in driver.find_elements(By.CSS_SELECTOR, "#findings li")]


def underlined(driver):
    return sorted({(m.get_attribute("data-code"), int(m.get_attribute("data-line")),
                    int(m.get_attribute("data-column")))
                   for m in driver.find_elements(By.CSS_SELECTOR, "#highlight .mark")})


def class_at(driver, line, column):
    """The highlight class of the character at LINE, COLUMN (from 1) of the drawn layer."""
    return driver.execute_script("""
        const node = document.getElementById('highlight').children[arguments[0] - 1];
        if (!node) return null;
        let at = arguments[1] - 1;
        for (const span of node.children) {
          if (at < span.textContent.length) {
            return span.className.split(' ').filter((c) => c.startsWith('hl-')).join(' ');
          }
          at -= span.textContent.length;
        }
        return null;""", line, column)


# Places of TYPED and the class the editors' grammar gives them: (line, column, class).
TYPED_CLASSES = [(1, 3, "hl-comment"), (2, 1, "hl-keyword"), (3, 9, "hl-variable"),
                 (5, 6, "hl-label"), (6, 10, "hl-string"), (6, 17, ""), (7, 4, "hl-operator"),
                 (8, 10, "hl-operator"), (9, 3, "hl-keyword"), (9, 14, "hl-number")]


def drawn(driver):
    """The drawing under the editor as text: its lines' text, one a line."""
    return driver.execute_script(
        "return [...document.getElementById('highlight').children].map((l) => l.textContent).join('\\n')")


def wait_checked(driver):
    WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "return window.playgroundChecked === document.getElementById('script').value"))


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        extensions_map = {".wasm": "application/wasm", ".js": "text/javascript",
                          ".html": "text/html", ".css": "text/css", "": "application/octet-stream"}

        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1400,1100"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def run(driver, url, bin_dir, artefacts):
    taviq_check, taviq = str(bin_dir / "taviq-check"), str(bin_dir / "taviq")
    driver.get(url)
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === '1'"))
    expect("Ready" in driver.find_element(By.ID, "status").text, "the page loads its module")

    editor = driver.find_element(By.ID, "script")
    editor.clear()
    editor.send_keys(TYPED)
    wait_checked(driver)
    typed = editor.get_attribute("value")
    expect(typed == TYPED, "the editor holds the typed script")
    want = native_findings(taviq_check, crlf(typed))
    expect(len(want) >= 5, f"taviq-check finds the typed faults ({len(want)})")
    expect(page_findings(driver) == want, "the listed findings are taviq-check's")
    expect(underlined(driver) == sorted({w[:3] for w in want}), "each finding is underlined where it is")
    classes = [(line, column, class_at(driver, line, column)) for line, column, _ in TYPED_CLASSES]
    expect(classes == TYPED_CLASSES, f"the script is highlighted by the editors' grammar ({classes})")
    explanations = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "#findings .explanation")]
    expect(all(": " in e and len(e) > 20 for e in explanations), "each finding has its explanation")

    fix = driver.find_element(By.XPATH, "//li[@data-code='TQ201']//button[contains(@class, 'fix')]")
    expect("NOWHERE:" in fix.text, f"the undefined label's quick fix defines it ({fix.text})")
    fix.click()
    wait_checked(driver)
    fixed = editor.get_attribute("value")
    expect(fixed.endswith("NOWHERE:\n") and fixed.startswith(TYPED), "the fix adds the label at the end")
    want = native_findings(taviq_check, crlf(fixed))
    expect(page_findings(driver) == want and all(w[0] != "TQ201" for w in want),
           "after the fix the findings are taviq-check's, without TQ201")
    expect(underlined(driver) == sorted({w[:3] for w in want}) and drawn(driver) == fixed,
           "after the fix the drawing and its underlines are the script's")

    driver.find_element(By.ID, "format").click()
    wait_checked(driver)
    formatted = editor.get_attribute("value")
    native = subprocess.run([str(bin_dir / "taviq-fmt"), "--indent=4", "-"], input=crlf(fixed),
                            capture_output=True).stdout
    expect(crlf(formatted) == native and formatted != fixed, "Format gives taviq-fmt's layout")
    # Lines typed above a finding move it down; the drawing follows.
    editor.send_keys(Keys.CONTROL, Keys.HOME)
    editor.send_keys("* one\n* two\n")
    wait_checked(driver)
    moved = editor.get_attribute("value")
    want = native_findings(taviq_check, crlf(moved))
    expect(underlined(driver) == sorted({w[:3] for w in want}) and drawn(driver) == moved,
           "after lines are typed above, the drawing and its underlines are the script's")
    editor.send_keys(Keys.CONTROL, Keys.HOME)
    for _ in range(len("* one\n* two\n")):
        editor.send_keys(Keys.DELETE)
    wait_checked(driver)
    expect(editor.get_attribute("value") == formatted and drawn(driver) == formatted and
           underlined(driver) == sorted({w[:3] for w in native_findings(taviq_check, crlf(formatted))}),
           "after they are deleted again, the drawing and its underlines are the script's")

    script = crlf(formatted)
    for form in ("/S", "/Z", "/X"):
        driver.find_element(By.CSS_SELECTOR, f"input[name=form][value='{form}']").click()
        driver.find_element(By.ID, "strip").click()
        output = driver.find_element(By.ID, "strip-output")
        code, data = native_strip(taviq, form + " /K", script)
        expect(output.get_attribute("data-exit") == str(code), f"{form}: taviq's exit code {code}")
        page_text = driver.execute_script("return arguments[0].textContent", output)
        expect(data is not None and page_text == shown(form, data), f"{form}: taviq's output file")
    console = driver.find_element(By.ID, "strip-console").text
    expect("End of TAVIQ run." in console, "the run's console is shown")

    english = driver.find_element(By.ID, "english")
    english.clear()
    english.send_keys(SENTENCE)
    driver.find_element(By.ID, "translate").click()
    line = driver.find_element(By.ID, "phoneme-line").text
    rows = driver.find_elements(By.CSS_SELECTOR, "#speech tbody tr")
    cells = [[c.text for c in r.find_elements(By.TAG_NAME, "td")] for r in rows]
    expect(len(cells) >= 8 and " ".join(c[1] for c in cells if c[1]) == line,
           "each normalised word has its phonemes beside it")
    expect(any(c[0] == "five" for c in cells) and any(c[0] == "doctor" for c in cells),
           f"the words are normalised ({[c[0] for c in cells]})")
    zsay = bin_dir / "zsay"
    if zsay.exists():
        said = subprocess.run([str(zsay), "-x", "--no-lexicon"], input=(SENTENCE + "\n").encode(),
                              capture_output=True).stdout.decode().strip()
        expect(line == said, f"the phonemes are zsay -x --no-lexicon's ({said})")
    else:
        print("note: zsay is not built here; its phonemes are not compared")

    driver.find_element(By.ID, "share").click()
    link = driver.find_element(By.ID, "share-link").get_attribute("href")
    expect("#script=" in link and link.startswith(url), "the share link carries the script in its fragment")
    driver.get("about:blank")
    driver.get(link)
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === '1'"))
    wait_checked(driver)
    expect(driver.find_element(By.ID, "script").get_attribute("value") == formatted,
           "the share link opens the same script")
    expect(page_findings(driver) == native_findings(taviq_check, script),
           "the shared script's findings are taviq-check's")

    labels = driver.execute_script("""
        return [...document.querySelectorAll('textarea, input[type=text], button')]
          .filter(e => !e.labels || e.labels.length === 0)
          .filter(e => e.tagName !== 'BUTTON' || e.textContent.trim() === '')
          .map(e => e.id);""")
    expect(labels == [], f"every control has a label or text ({labels})")

    # The shared page with a sentence translated and the /S output, for the screenshot.
    driver.find_element(By.ID, "english").send_keys(Keys.END, " Hang up.")
    driver.find_element(By.ID, "translate").click()
    driver.find_element(By.ID, "strip").click()
    driver.set_window_size(1400, 1700)
    shot = artefacts / "playground.png"
    driver.save_screenshot(str(shot))
    expect(shot.exists() and shot.stat().st_size > 10000, f"the screenshot is kept: {shot}")


def main():
    page, bin_dir, artefacts = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
    missing = [name for name, there in (("chromium", os.path.exists(CHROMIUM)),
                                        ("chromium-driver", os.path.exists(CHROMEDRIVER)),
                                        ("python3-selenium", webdriver is not None)) if not there]
    if missing:
        print("SKIP: " + ", ".join(missing) + " not installed; scripts/install-deps.sh installs them")
        return 77
    if not (page / "taviq.wasm").exists():
        print(f"SKIP: the page is not built in {page} (cmake --build build --target playground)")
        return 77
    artefacts.mkdir(parents=True, exist_ok=True)
    server = serve(str(page))
    profile = tempfile.mkdtemp(prefix="playground-chromium-")
    driver = start_browser(profile)
    try:
        run(driver, f"http://127.0.0.1:{server.server_address[1]}/index.html", bin_dir, artefacts)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
