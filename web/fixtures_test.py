#!/usr/bin/env python3
"""The page's findings are taviq-check's: every script of the golden fixtures (tests/golden
and tests/check) checked by the WebAssembly module under Node.js and by
taviq-check --format=json, the two JSON documents compared byte for byte.
Usage: fixtures_test.py PAGE_DIR TAVIQ_CHECK TESTS_DIR"""
import os
import pathlib
import shutil
import subprocess
import sys
import json

EXPECTED_SUFFIXES = (".expected", ".out", ".err", ".absent")
NOT_SCRIPTS = {"args", "keys", "note", "accept.sh", "env", ".taviq-check"}


def configured(path, top):
    """Whether a .taviq-check file in the script's folder or one above it (up to the
    group's folder) chooses what taviq-check reports; the page reads none."""
    return any((folder / ".taviq-check").exists()
               for folder in [path.parent, *path.parent.parents] if top in [folder, *folder.parents])


def scripts(tests):
    found = []
    for group in ("golden", "check"):
        for path in sorted((tests / group).rglob("*")):
            if (path.is_file() and path.name not in NOT_SCRIPTS
                    and not path.name.endswith(EXPECTED_SUFFIXES)
                    and not configured(path, tests / group)):
                found.append(path)
    return found


def main():
    page, taviq_check, tests = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    if shutil.which("node") is None or not (page / "taviq.wasm").exists():
        print("SKIP: node or the built page is missing")
        return 77
    files = scripts(tests)
    if len(files) < 50:
        print(f"only {len(files)} fixture scripts found under {tests}")
        return 1
    here = pathlib.Path(__file__).resolve().parent
    env = dict(os.environ, NODE_PATH="")
    ran = subprocess.run(["node", str(here / "fixtures_check.js"), str(page)] +
                         [str(f) for f in files], capture_output=True, env=env)
    if ran.returncode != 0:
        print("the module could not be run under Node.js:", ran.stderr.decode()[-3000:])
        return 1
    answers = [json.loads(line) for line in ran.stdout.decode().splitlines()]
    if len(answers) != len(files):
        print(f"the module answered for {len(answers)} of {len(files)} files")
        return 1
    failures = 0
    for path, answer in zip(files, answers):
        native = subprocess.run([taviq_check, "--format=json", str(path)], capture_output=True)
        if native.returncode not in (0, 1):
            print(f"{path}: taviq-check exited {native.returncode}")
            failures += 1
        elif native.stdout.decode() != answer["report"]:
            print(f"{path}: the page's findings differ from taviq-check's")
            print("taviq-check:", native.stdout.decode()[:2000])
            print("page:       ", answer["report"][:2000])
            failures += 1
    print(f"{len(files) - failures} of {len(files)} fixture scripts give taviq-check's findings")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
