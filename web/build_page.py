#!/usr/bin/env python3
"""Builds the playground page (the target playground) for the tests that need it, and
says how long it took; skips (exit 77) when Emscripten is not installed.
Usage: build_page.py CMAKE BUILD_DIR"""
import shutil
import subprocess
import sys
import time


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    if shutil.which("emcmake") is None or shutil.which("node") is None:
        print("SKIP: emscripten (emcmake) or node is not installed; "
              "scripts/install-deps.sh installs them")
        return 77
    start = time.monotonic()
    done = subprocess.run([cmake, "--build", build, "--target", "playground"])
    print(f"playground build: {time.monotonic() - start:.1f} s")
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())
