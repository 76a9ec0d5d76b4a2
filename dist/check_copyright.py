#!/usr/bin/python3
"""Checks the package's copyright file and changelog before any package is built.

The copyright file must parse as the machine-readable format, each of its Files
paragraphs must name files of the source tree (so a moved data file cannot lose
its licence unseen), every licence named must have its text, every licence text
must be named, and the changelog's top entry must be the package's version.
  check_copyright.py COPYRIGHT SOURCE_ROOT CHANGELOG VERSION
"""
import fnmatch
import os
import sys

from debian import changelog, copyright


def source_files(root):
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders if not f.startswith((".", "build"))]
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), root)


def licence_names(synopsis):
    return [n.strip() for n in synopsis.replace(" or ", " and ").split(" and ")]


def main(copyright_path, root, changelog_path, version):
    problems = []
    with open(copyright_path, encoding="utf-8") as f:
        document = copyright.Copyright(f, strict=True)
    files = list(source_files(root))
    texts = {p.license.synopsis for p in document.all_license_paragraphs()}
    named = set()
    for paragraph in document.all_files_paragraphs():
        for pattern in paragraph.files:
            if pattern != "*" and not any(fnmatch.fnmatchcase(f, pattern) for f in files):
                problems.append(f"Files: {pattern} names no file of the tree")
        if not paragraph.copyright:
            problems.append(f"Files: {' '.join(paragraph.files)} has no Copyright")
        for name in licence_names(paragraph.license.synopsis):
            named.add(name)
            if name not in texts and not paragraph.license.text:
                problems.append(f"License {name} has no text")
    for name in sorted(texts - named):
        problems.append(f"License {name} is given but names no files")
    with open(changelog_path, encoding="utf-8") as f:
        top = changelog.Changelog(f, strict=True)
    if str(top.version) != version:
        problems.append(f"the changelog's top entry is {top.version}, the package {version}")
    for problem in problems:
        print(f"{copyright_path}: {problem}", file=sys.stderr)
    if not problems:
        count = len(list(document.all_files_paragraphs()))
        print(f"{count} Files paragraphs, licences {sorted(named)}, changelog at {version}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
