#!/usr/bin/env python3
"""Builds the shipped exception file (zedera/english.exc) from the pronouncing
dictionary and the word frequencies of the fortunes, keeping the words that the
module's own rules say wrong and that fix the most running text, within the
dictionary's fixed capacity. See README.md."""

import argparse
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import excgen_common as ex  # noqa: E402


def choose(candidates):
    """Fills the two areas greedily by running text fixed per byte of EXCEPTIONS (the
    area that runs out first), skipping an entry that no longer fits.
    candidates: (key, count, translation). Gives the chosen ones and the bytes used."""
    ranked = sorted(candidates, key=lambda c: (-c[1] / (ex.ENTRY_HEADER + len(c[0])), -c[1], c[0]))
    chosen, entry_bytes, xlation_bytes = [], 0, 0
    for key, count, xlation in ranked:
        entry = ex.ENTRY_HEADER + len(key)
        record = ex.RECORD_HEADER + len(xlation)
        if entry_bytes + entry <= ex.ENTRY_AREA and xlation_bytes + record <= ex.XLATION_AREA:
            chosen.append((key, count, xlation))
            entry_bytes += entry
            xlation_bytes += record
    return chosen, entry_bytes, xlation_bytes


def file_text(chosen):
    """One line per entry, KEY=TRANSLATION and CR LF, the most frequent word first
    (the lookup is linear; keys are unique, so no entry shadows another)."""
    ordered = sorted(chosen, key=lambda c: (-c[1], c[0]))
    return "".join("%s=%s\r\n" % (key, xlation) for key, _, xlation in ordered), ordered


def usable_key(token):
    # "{" in a key is rewritten by the loader (it replaces the character before it).
    return "{" not in token and len(token) <= ex.WORD_CAPACITY


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--translator", required=True, help="the excgen_translate program")
    parser.add_argument("--out", required=True, help="the exception file to write")
    args = parser.parse_args()

    lexicon = ex.read_cmu()
    train, _ = ex.fortune_counts()
    words = [w for w, _ in train.most_common() if ex.references(w, lexicon)]
    lines, _ = ex.translate(args.translator, words)

    candidates = []
    right = total = 0
    for word, line in zip(words, lines):
        prons = ex.references(word, lexicon)
        total += train[word]
        if ex.score(line, prons)[0]:
            right += train[word]
            continue
        xlation = "".join(prons[0])
        if usable_key(word) and len(xlation) < ex.PHONEME_CAPACITY:
            candidates.append((word, train[word], xlation))

    chosen, entry_bytes, xlation_bytes = choose(candidates)
    text, ordered = file_text(chosen)
    with open(args.out, "wb") as f:
        f.write(text.encode("ascii"))

    # The file as the module reads it: every entry loaded and every key answered by
    # its own translation, with the blank the translator adds.
    keys = [key for key, _, _ in ordered]
    check, stats = ex.translate(args.translator, keys, args.out)
    want_stats = "entries %d keys %d xlations %d" % (len(chosen), entry_bytes, xlation_bytes)
    if stats != want_stats:
        sys.exit("excgen: the module loaded %s, not %s" % (stats, want_stats))
    for (key, _, xlation), line in zip(ordered, check):
        if line != "D\t" + xlation + " ":
            sys.exit("excgen: %s is spoken as %r, not by its entry %s" % (key, line, xlation))

    fixed = sum(c for _, c, _ in chosen)
    print("%s: %d entries, EXCEPTIONS %d of %d bytes (+2 end mark), XLATIONS %d of %d bytes"
          % (args.out, len(chosen), entry_bytes, ex.ENTRY_AREA, xlation_bytes, ex.XLATION_AREA))
    print("generator's text: %d words in the dictionary, rules right on %.1f%%, with the file "
          "%.1f%% (%d candidates)" % (total, 100.0 * right / total,
                                       100.0 * (right + fixed) / total, len(candidates)))


if __name__ == "__main__":
    main()
