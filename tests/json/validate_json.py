#!/usr/bin/python3
"""Runs taviq-check --format=json on every case under tests/check/ that has a
json.out and validates what it writes against the shipped JSON Schema; then shows
that the schema sees each kind of fault, so a pass means something.

    validate_json.py PROGRAM CASES_DIR SCHEMA
"""
import copy
import json
import os
import pathlib
import subprocess
import sys

import jsonschema


def broken_forms(log):
    """Copies of the document, each with one fault the schema must refuse."""
    def changed(edit):
        document = copy.deepcopy(log)
        edit(document)
        return document
    yield "no version", changed(lambda d: d.pop("version"))
    yield "version 2", changed(lambda d: d.update(version=2))
    yield "an unknown key", changed(lambda d: d.update(extra=True))
    findings = [f for entry in log["files"] for f in entry.get("findings", [])]
    if not findings:
        return
    first = next(i for i, entry in enumerate(log["files"]) if entry.get("findings"))
    def finding(edit):
        return changed(lambda d: edit(d["files"][first]["findings"][0]))
    yield "severity fatal", finding(lambda f: f.update(severity="fatal"))
    yield "no endColumn", finding(lambda f: f.pop("endColumn"))
    yield "column 0", finding(lambda f: f.update(column=0))
    yield "code TQ1", finding(lambda f: f.update(code="TQ1"))
    yield "a fix without replacements", finding(
        lambda f: f.update(fixes=[{"description": "x", "replacements": []}]))


def main():
    program = os.path.abspath(sys.argv[1])
    cases, schema_path = pathlib.Path(sys.argv[2]), sys.argv[3]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    checked = 0
    failures = 0
    for case in sorted(p for p in cases.iterdir() if (p / "json.out").exists()):
        args = (case / "args").read_text().split()
        stdin_path = case / "stdin"
        stdin = stdin_path.read_bytes() if stdin_path.exists() else b""
        run = subprocess.run([program, "--format=json", *args], cwd=case, input=stdin,
                             capture_output=True, check=False)
        if not run.stdout.strip():
            continue  # a usage error writes no document
        log = json.loads(run.stdout)
        checked += 1
        for error in sorted(validator.iter_errors(log), key=lambda e: list(e.path)):
            print(f"{case.name}: {'/'.join(map(str, error.path))}: {error.message}")
            failures += 1
        for what, broken in broken_forms(log):
            if validator.is_valid(broken):
                print(f"{case.name}: a document with {what} passed the schema")
                failures += 1
        # What the schema cannot say: a token ends at or after its start.
        for entry in log["files"]:
            for finding in entry.get("findings", []):
                places = [finding, *finding["related"]]
                places += [r for fix in finding["fixes"] for r in fix["replacements"]]
                for place in places:
                    if place["endColumn"] < place["column"]:
                        print(f"{case.name}: endColumn before column: {place}")
                        failures += 1
    print(f"{checked} JSON documents checked, {failures} problems")
    if checked == 0:
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
