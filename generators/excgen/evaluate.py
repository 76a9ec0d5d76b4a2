#!/usr/bin/env python3
"""Scores the module against the pronouncing dictionary, with and without an
exception file: word accuracy, frequency-weighted word accuracy and phoneme error
rate, on the frequent words of the generator's text and on text it never counted.
See README.md."""

import argparse
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import excgen_common as ex  # noqa: E402

TOP = 5000


def measure(translator, counts, lexicon, exception_file=None):
    """Figures over the word types of counts that the dictionary knows: word accuracy
    (each type once), weighted accuracy (each type by its count: running text),
    phoneme error rate over the types and weighted by count."""
    words = list(counts)
    lines, _ = ex.translate(translator, words, exception_file)
    right = right_tokens = tokens = 0
    errors = length = errors_tokens = length_tokens = 0
    for word, line in zip(words, lines):
        correct, distance, ref_length = ex.score(line, ex.references(word, lexicon))
        n = counts[word]
        right += correct
        right_tokens += n * correct
        tokens += n
        errors += distance
        length += ref_length
        errors_tokens += n * distance
        length_tokens += n * ref_length
    return (100.0 * right / len(words), 100.0 * right_tokens / tokens, 100.0 * errors / length,
            100.0 * errors_tokens / length_tokens)


def scored(counts, lexicon, limit=None):
    """The words of counts that the dictionary knows, the most frequent first."""
    known = [(w, n) for w, n in counts.most_common() if ex.references(w, lexicon)]
    return dict(known[:limit] if limit else known)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--translator", required=True, help="the excgen_translate program")
    parser.add_argument("--exceptions", required=True, help="the exception file to score")
    args = parser.parse_args()

    lexicon = ex.read_cmu()
    train, held = ex.fortune_counts()
    licences = ex.file_counts(ex.license_files())
    sets = (
        ("top %d words of the generator's fortunes" % TOP, train, scored(train, lexicon, TOP)),
        ("all of the generator's fortunes", train, scored(train, lexicon)),
        ("held-out fortunes (every %dth, never counted)" % ex.HELD_OUT_EVERY, held,
         scored(held, lexicon)),
        ("held-out licence texts (base-files)", licences, scored(licences, lexicon)),
    )
    print("word acc: share of word types right; weighted: share of running words right;")
    print("PER: phoneme edit distance / reference length, over types (and running words).")
    print("Only words the dictionary knows are scored.")
    for title, counts, known in sets:
        share = 100.0 * sum(known.values()) / sum(counts.values())
        print("\n%s: %d types, %d running words (%.1f%% of the text's words)"
              % (title, len(known), sum(known.values()), share))
        print("  %-14s %9s %9s %8s %8s" % ("", "word acc", "weighted", "PER", "PER(w)"))
        for label, exc in (("rules only", None), ("with the file", args.exceptions)):
            figures = measure(args.translator, known, lexicon, exc)
            print("  %-14s %8.1f%% %8.1f%% %7.1f%% %7.1f%%" % ((label,) + figures))


if __name__ == "__main__":
    main()
