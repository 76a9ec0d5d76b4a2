#!/usr/bin/env python3
"""The page's WebAssembly build compiles the native libraries' own sources: first the
built page (every .cc the normal build lists for the page's libraries is compiled into
it or named as left out, and it compiles nothing else but the page's own files in web/),
then the WebAssembly build configured afresh over altered copies of the normal build's
lists, so that a source added to or taken from a native library is seen to reach it.
Usage: sources_test.py NATIVE_SOURCES WASM_BUILD WASM_SOURCE SCRATCH CONFIGURE_ARG..."""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

SET_LINE = re.compile(r'^set\((\w+) "(.*)"\)$')


def read_lists(path):
    """The normal build's lists: name -> value, in the order written."""
    values = {}
    for line in path.read_text().splitlines():
        found = SET_LINE.match(line)
        if found is None:
            raise SystemExit(f"{path}: unexpected line {line!r}")
        values[found.group(1)] = found.group(2)
    return values


def write_lists(values, path):
    path.write_text("".join(f'set({name} "{value}")\n' for name, value in values.items()))


def native_sources(values):
    """Every .cc of the page's libraries, absolute and normalised."""
    found = set()
    for library in values["native_libraries"].split(";"):
        folder = values[f"native_dir_{library}"]
        for source in values[f"native_sources_{library}"].split(";"):
            if source.endswith(".cc"):
                found.add(os.path.normpath(os.path.join(folder, source)))
    return found


def compiled(build):
    commands = json.loads((build / "compile_commands.json").read_text())
    return {os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            for entry in commands}


def check_built(values, build, root):
    """The page as the target playground configured it."""
    faults = []
    natives = native_sources(values)
    built = compiled(build)
    left_out = set((build / "left_out_sources.txt").read_text().split())
    for source in sorted(natives):
        name = os.path.relpath(source, root)
        if source not in built and name not in left_out:
            faults.append(f"{name} is in a native library but not in the page's build")
        if source in built and name in left_out:
            faults.append(f"{name} is both left out and compiled")
    for name in sorted(left_out):
        if os.path.join(root, name) not in natives:
            faults.append(f"{name} is left out but is no native library's")
    for source in sorted(built - natives):
        if not os.path.relpath(source, root).startswith("web/"):
            faults.append(f"{source} is compiled for the page but is in no native library")
    if not left_out:
        faults.append("left_out_sources.txt names nothing")
    return faults


def with_added(library, source):
    def change(values):
        values[f"native_sources_{library}"] += ";" + source
    return change


def with_removed(library, source):
    def change(values):
        kept = [entry for entry in values[f"native_sources_{library}"].split(";")
                if entry != source]
        if len(kept) == len(values[f"native_sources_{library}"].split(";")):
            raise SystemExit(f"{library} has no source {source}")
        values[f"native_sources_{library}"] = ";".join(kept)
    return change


# name, change to the normal build's lists, then either the source (relative to the tree,
# or absolute) that must be compiled (True) or not (False), or the configure's error.
CASES = [
    ("a source added to a native library reaches the page",
     with_added("runtime", "host_fake.cc"), ("library/host_fake.cc", True), None),
    ("a source added to the zsay library reaches the page",
     with_added("zsay_core", "pieces.cc"), ("programs/zsay/pieces.cc", True), None),
    ("a source taken from a native library leaves the page",
     with_removed("checks", "labels.cc"), ("checks/labels.cc", False), None),
    ("a left-out source no library has any more stops the configure",
     with_removed("checker_report", "report_gcc.cc"), None,
     "checker/report_gcc.cc is left out of the page but is in none of its libraries"),
    ("a source generated in the normal build stops the configure",
     lambda values: with_added("checks", values["native_binary_dir"] + "/made.cc")(values),
     None, "is not in the source tree"),
    ("a library whose list is empty stops the configure",
     lambda values: values.update(native_sources_formatter_core=""), None,
     "the normal build lists no sources for formatter_core"),
]


def configure(wasm_source, scratch, lists, args):
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    return subprocess.run(["emcmake", "cmake", "-S", str(wasm_source), "-B", str(scratch),
                           *args, f"-DTAVIQ_NATIVE_SOURCES={lists}"],
                          env=env, capture_output=True, text=True)


def main():
    lists_path, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    wasm_source, scratch = pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
    args = sys.argv[5:]
    if shutil.which("emcmake") is None or not (build / "compile_commands.json").exists():
        print("SKIP: emcmake or the page's build is missing")
        return 77
    root = str((wasm_source / ".." / "..").resolve())
    values = read_lists(lists_path)
    faults = [f"as built: {fault}" for fault in check_built(values, build, root)]

    # The scratch build keeps its page apart from the real one.
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    args = [arg for arg in args if not arg.startswith("-DTAVIQ_PAGE_DIR=")]
    args.append(f"-DTAVIQ_PAGE_DIR={scratch / 'page'}")
    for name, change, source, error in CASES:
        altered = dict(values)
        change(altered)
        lists = scratch / "native-sources.cmake"
        write_lists(altered, lists)
        done = configure(wasm_source, scratch / "wasm", lists, args)
        output = done.stdout + done.stderr
        if error is not None:
            if done.returncode == 0 or error not in " ".join(output.split()):
                faults.append(f"{name}: configure did not fail with {error!r}:\n{output}")
            continue
        if done.returncode != 0:
            faults.append(f"{name}: configure failed:\n{output}")
            continue
        path, wanted = source
        built = compiled(scratch / "wasm")
        if (os.path.join(root, path) in built) != wanted:
            faults.append(f"{name}: {path} {'not ' if wanted else ''}compiled")
        # The rest of the page's build follows the altered lists as exactly.
        faults += [f"{name}: {fault}" for fault in check_built(altered, scratch / "wasm", root)]
    for fault in faults:
        print("FAIL", fault)
    print(f"{len(CASES)} altered lists and the built page checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
