#!/usr/bin/python3
"""Runs taviq-check --format=sarif on every case under tests/check/ that has a
sarif.out and validates what it writes against the SARIF 2.1.0 JSON schema.

    validate_sarif.py PROGRAM CASES_DIR SCHEMA
"""
import json
import os
import pathlib
import subprocess
import sys

import jsonschema


def main():
    program = os.path.abspath(sys.argv[1])
    cases, schema_path = pathlib.Path(sys.argv[2]), sys.argv[3]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator = jsonschema.Draft4Validator(schema)
    checked = 0
    failures = 0
    for case in sorted(p for p in cases.iterdir() if (p / "sarif.out").exists()):
        args = (case / "args").read_text().split()
        stdin_path = case / "stdin"
        stdin = stdin_path.read_bytes() if stdin_path.exists() else b""
        run = subprocess.run([program, "--format=sarif", *args], cwd=case, input=stdin,
                             capture_output=True, check=False)
        log = json.loads(run.stdout)
        errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
        for error in errors:
            print(f"{case.name}: {'/'.join(map(str, error.path))}: {error.message}")
        failures += len(errors)
        checked += 1
        # The schema must see a fault, or the check above proves nothing.
        if log["runs"][0]["results"]:
            broken = json.loads(run.stdout)
            broken["runs"][0]["results"][0]["level"] = "fatal"
            if not any(True for _ in validator.iter_errors(broken)):
                print(f"{case.name}: a result with level 'fatal' passed the schema")
                failures += 1
        # Every result names a rule the driver lists, at its index.
        rules = log["runs"][0]["tool"]["driver"]["rules"]
        for result in log["runs"][0]["results"]:
            if rules[result["ruleIndex"]]["id"] != result["ruleId"]:
                print(f"{case.name}: result {result['ruleId']} points at the wrong rule")
                failures += 1
    print(f"{checked} SARIF logs checked, {failures} problems")
    if checked == 0:
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
