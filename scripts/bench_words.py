#!/usr/bin/env python3
"""How right zsay's phonemes are beside espeak-ng's: the 5,000 most frequent words of
running English text (the fortunes of the packages fortunes and fortunes-min, every
file, as the module gathers words), each scored against the pronouncing dictionary of
festlex-cmu (the closest of a word's readings counts), weighted by how often it occurs.
Prints the share of running words said exactly as the dictionary says them and the
phoneme error rate (edit distance over reference phonemes) for each system.

    scripts/bench_words.py ZSAY

espeak-ng's phonemes (-x, voice en-us) are mapped onto the driver's codes by
ESPEAK_CODES below; its stress marks and syllable signs have no sound of their own.
"""

import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "generators", "excgen"))
import excgen_common as common  # noqa: E402

TOP = 5000

# espeak-ng en-us phoneme mnemonics -> driver codes. Longest first at each place.
ESPEAK_CODES = {
    "aI@": "AY ER", "aU@": "AW ER", "aI3": "AY ER", "aU3": "AW ER",
    "A:": "AA", "A@": "AA R", "A": "AA", "aa": "AE", "a#": "AX", "a": "AE",
    "aI": "AY", "aU": "AW", "V": "AH", "O:": "AO", "O@": "AO R", "o@": "AO R", "OI": "OW IY",
    "O": "AO", "0": "AA", "@L": "AX L", "@2": "AX", "@5": "AX", "@": "AX",
    "3:": "ER", "3": "ER", "e@": "EH R", "eI": "EY", "E": "EH", "e": "EH",
    "I@": "IH R", "I#": "IH", "I2": "IH", "I": "IH", "i@": "IY AX", "i:": "IY", "i": "IY",
    "U@": "UH R", "U": "UH", "u:": "UW", "u": "UW", "oU": "OW", "o": "OW",
    "b": "B", "tS": "CH", "d": "D", "dZ": "J", "D": "DH", "f": "F", "g": "G", "h": "/H",
    "j": "Y", "k": "K", "x": "K", "l": "L", "m": "M", "n-": "AX N", "n": "N", "N": "NX",
    "p": "P", "r-": "R", "r": "R", "s": "S", "S": "SH", "t#": "T", "t": "T", "T": "TH",
    "v": "V", "w": "W", "z": "Z", "Z": "ZH",
}
# Signs with no sound: stress, syllable and word boundaries, the glottal stop.
ESPEAK_SILENT = set("',%=_|:?! \t-")


def espeak_codes(text):
    out = []
    i = 0
    while i < len(text):
        for length in (3, 2, 1):
            piece = text[i:i + length]
            if piece in ESPEAK_CODES:
                out.extend(ESPEAK_CODES[piece].split())
                i += length
                break
        else:
            i += 1  # a sign with no sound (or one the mapping lacks)
    return " ".join(out)


def run_lines(argv, words):
    data = "".join(w.lower() + "\n" for w in words)
    run = subprocess.run(argv, input=data.encode(), capture_output=True, check=False)
    if run.returncode != 0:
        raise SystemExit("bench_words: %s failed: %s" % (argv[0], run.stderr.decode()))
    lines = run.stdout.decode("utf-8", "replace").split("\n")
    return lines[: len(words)]


def tokens(codes_line):
    return tuple(t for t in common.split_codes(codes_line) if t != common.BREAK)


def scores(lines, words, counts, lexicon):
    exact = errors = length = total = 0
    for line, word in zip(lines, words):
        said = tokens(line)
        best = None
        for pron in common.references(word, lexicon):
            ref = tuple(common.SAME_SOUND.get(c, c) for c in pron)
            d = common.edit_distance(said, ref)
            if best is None or d < best[0]:
                best = (d, len(ref))
        n = counts[word]
        total += n
        exact += n * (best[0] == 0)
        errors += n * best[0]
        length += n * best[1]
    return 100.0 * exact / total, 100.0 * errors / length


def main():
    zsay = sys.argv[1]
    lexicon = common.read_cmu()
    counts = collections.Counter()
    for record in common.fortunes():
        counts.update(common.tokens_of(record))
    scored = [(n, w) for w, n in counts.items() if common.references(w, lexicon)]
    scored.sort(key=lambda item: (-item[0], item[1]))
    words = [w for _, w in scored[:TOP]]
    running = sum(counts[w] for w in words)
    print("words: the %d most frequent of the fortunes with a dictionary reading, %d running "
          "words (%.1f%% of the text's)" % (len(words), running,
                                           100.0 * running / sum(counts.values())))
    print("%-28s %14s %10s" % ("", "exact, weighted", "PER"))
    systems = [
        ("zsay -x", [zsay, "-x"], None),
        ("zsay -x --raw", [zsay, "-x", "--raw"], None),
        ("espeak-ng -q -x (en-us)", ["espeak-ng", "-q", "-x", "-v", "en-us"], espeak_codes),
    ]
    for name, argv, mapping in systems:
        lines = run_lines(argv, words)
        if len(lines) != len(words):
            raise SystemExit("bench_words: %s gave %d lines for %d words" % (name, len(lines), len(words)))
        if mapping:
            lines = [mapping(line) for line in lines]
        exact, per = scores(lines, words, counts, lexicon)
        print("%-28s %13.1f%% %9.2f%%" % (name, exact, per))


if __name__ == "__main__":
    main()
