"""Shared pieces of the exception file generator and its evaluation.

The pronouncing dictionary and its mapping onto the module's driver codes, the word
frequency lists made from English text the way the module gathers words, the module's
own translator (excgen_translate, a filter built in this tree), and the scoring of a
translation against the dictionary.
"""

import collections
import glob
import os
import re
import subprocess

CMU_DICT = "/usr/share/festival/dicts/cmu/cmudict-0.4.out"
FORTUNE_DIR = "/usr/share/games/fortunes"
LICENSE_DIR = "/usr/share/common-licenses"

# Every fortune whose running number (over all files, in file-name order) leaves this
# remainder modulo HELD_OUT_EVERY is held out: the generator never counts its words.
HELD_OUT_EVERY = 10
HELD_OUT_REMAINDER = HELD_OUT_EVERY - 1

# The English text files of the packages fortunes and fortunes-min (ascii-art, which
# holds pictures, left out), named so that another fortune package installed beside
# them changes nothing.
FORTUNE_FILES = (
    "art computers cookie debian definitions disclaimer drugs education ethnic food "
    "fortunes goedel humorists kids knghtbrd law linux linuxcookie literature love magic "
    "medicine men-women miscellaneous news paradoxum people perl pets platitudes politics "
    "pratchett riddles science songs-poems sports startrek tao translate-me wisdom work zippy"
).split()

# Capacity of the module's exception dictionary.
ENTRY_AREA = 4096  # EXCEPTIONS without its 2-byte end mark
XLATION_AREA = 8192
ENTRY_HEADER = 4
RECORD_HEADER = 2
PHONEME_CAPACITY = 126
WORD_CAPACITY = 127

# ---------------------------------------------------------------------------
# Driver codes

# The 48 driver codes of the module's phoneme table other than the blank.
DRIVER_CODES = (
    "AA AE AH AO AX EH ER IH IX IY OH UH AY AW EY OW UW B /C CH DH D F G /H J K L M NX N "
    "P R SH S TH T V WH W Y ZH Z DX Q RX LX QX"
).split()
_CODES = set(DRIVER_CODES)

# Codes the voice driver says with the same sound (programs/voice/phonemes.cc): scored as
# one phoneme.
SAME_SOUND = {"WH": "W", "/C": "K", "OH": "AO", "LX": "L"}

# The word break (the blank, phoneme 48) as a scoring token.
BREAK = "_"

# The dictionary's phones, stress dropped, as driver codes. See README.md for the
# judgement calls.
PHONE_CODES = {
    "aa": ["AA"], "ae": ["AE"], "ah": ["AH"], "ao": ["AO"], "aw": ["AW"], "ax": ["AX"],
    "ay": ["AY"], "eh": ["EH"], "er": ["ER"], "ey": ["EY"], "ih": ["IH"], "iy": ["IY"],
    "ow": ["OW"], "oy": ["OW", "IY"], "uh": ["UH"], "uw": ["UW"],
    "b": ["B"], "ch": ["CH"], "d": ["D"], "dh": ["DH"], "f": ["F"], "g": ["G"],
    "hh": ["/H"], "jh": ["J"], "k": ["K"], "l": ["L"], "m": ["M"], "n": ["N"],
    "ng": ["NX"], "p": ["P"], "r": ["R"], "s": ["S"], "sh": ["SH"], "t": ["T"],
    "th": ["TH"], "v": ["V"], "w": ["W"], "y": ["Y"], "z": ["Z"], "zh": ["ZH"],
}

VOWEL_CODES = {"AA", "AE", "AH", "AO", "AX", "EH", "ER", "IH", "IX", "IY", "OH", "UH",
               "AY", "AW", "EY", "OW", "UW"}


def split_codes(text):
    """A driver string as a list of scoring tokens: the codes, longest first as the
    driver reads them, with codes of the same sound made one; a blank is a word break;
    apostrophes and "{" (no sound) are left out; anything else stands for itself."""
    tokens = []
    i = 0
    while i < len(text):
        two = text[i:i + 2]
        if len(two) == 2 and two in _CODES:
            code, i = two, i + 2
        elif text[i] in _CODES:
            code, i = text[i], i + 1
        else:
            ch, i = text[i], i + 1
            if ch in "'{":
                continue
            code = BREAK if ch == " " else ch
        tokens.append(SAME_SOUND.get(code, code))
    return tokens


def spoken(output):
    """The tokens of one excgen_translate line ("R\\t..." or "D\\t..."): a dictionary
    translation loses the one blank the translator adds after it."""
    source, _, text = output.partition("\t")
    if source == "D" and text.endswith(" "):
        text = text[:-1]
    return tuple(split_codes(text))


# ---------------------------------------------------------------------------
# The pronouncing dictionary

_ENTRY = re.compile(r'^\("([^"]+)" \S+ \((.*)\)\)\s*$')

# Homographs whose later reading is the common one in running text: the index of the
# reading to put first (the one a translation is written from).
PREFERRED_READING = {"does": 1}  # the verb, not the plural of doe


def read_cmu(path=CMU_DICT):
    """word (lower case) -> list of pronunciations, each a tuple of driver codes, in
    the dictionary's order (homographs and variants kept, duplicates dropped)."""
    if not os.path.isfile(path):
        raise SystemExit("excgen: missing %s (install the package festlex-cmu)" % path)
    lexicon = collections.OrderedDict()
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = _ENTRY.match(line)
            if not m:
                continue
            word = m.group(1).lower()
            phones = re.sub(r"[()0-9]", " ", m.group(2)).split()
            codes = []
            for phone in phones:
                codes.extend(PHONE_CODES[phone])
            prons = lexicon.setdefault(word, [])
            if codes and tuple(codes) not in prons:
                prons.append(tuple(codes))
    for word, index in PREFERRED_READING.items():
        prons = lexicon.get(word, [])
        if index < len(prons):
            prons.insert(0, prons.pop(index))
    return lexicon


_SIBILANTS = {"S", "Z", "SH", "ZH", "CH", "J"}
_VOICELESS = {"P", "T", "K", "F", "TH"}

# Contractions whose sound is not their base word's and a suffix.
_CONTRACTIONS = {
    "don't": ("D", "OW", "N", "T"), "won't": ("W", "OW", "N", "T"),
    "can't": ("K", "AE", "N", "T"), "shan't": ("SH", "AE", "N", "T"),
    "ain't": ("EY", "N", "T"), "mustn't": ("M", "AH", "S", "AX", "N", "T"),
    "you're": ("Y", "UH", "R"), "we're": ("W", "IH", "R"), "they're": ("DH", "EH", "R"),
    "i'm": ("AY", "M"), "o'clock": ("AX", "K", "L", "AA", "K"),
}


def _suffixed(base, after_vowel, after_consonant):
    return base + (after_vowel if base[-1] in VOWEL_CODES or base[-1] == "R" else after_consonant)


def contraction(word, lexicon):
    """Pronunciations of a word with an apostrophe inside ("isn't", "john's"): a
    few by hand, the rest as the base word and the sound of its ending. Empty when
    there is no base word in the dictionary."""
    if word in _CONTRACTIONS:
        return [_CONTRACTIONS[word]]
    endings = (
        ("n't", lambda b: _suffixed(b, ("N", "T"), ("AX", "N", "T"))),
        ("'s", lambda b: b + (("IH", "Z") if b[-1] in _SIBILANTS else
                              ("S",) if b[-1] in _VOICELESS else ("Z",))),
        ("'ll", lambda b: _suffixed(b, ("L",), ("AX", "L"))),
        ("'ve", lambda b: _suffixed(b, ("V",), ("AX", "V"))),
        ("'re", lambda b: _suffixed(b, ("R",), ("ER",))),
        ("'d", lambda b: _suffixed(b, ("D",), ("AX", "D"))),
    )
    for ending, attach in endings:
        if word.endswith(ending) and len(word) > len(ending):
            base = word[: -len(ending)]
            if "'" in base or base not in lexicon:
                return []
            return [attach(p) for p in lexicon[base] if p]
    return []


def references(token, lexicon, cache={}):
    """The dictionary's pronunciations of a token as the translator gathers it (upper
    case); apostrophes around the word (quotes) have no sound. Empty: not scored."""
    if token in cache:
        return cache[token]
    word = token.strip("'").lower()
    prons = []
    if word and re.fullmatch(r"[a-z']+", word):
        prons = lexicon.get(word, []) if "'" not in word else contraction(word, lexicon)
    cache[token] = prons
    return prons


# ---------------------------------------------------------------------------
# Text as the module gathers words

def _is_word_char(ch):
    return ch == 0x27 or 0x30 <= ch <= 0x39 or 0x41 <= ch <= 0x5A or ch == 0x7B


def tokens_of(data):
    """The words TALK would gather from these bytes: bit 7 cleared, a-z upper-cased,
    runs of letters, digits, apostrophes and "{" (a word is spoken when it reaches 127
    characters; the rest of such a run starts a new word after one dropped
    character)."""
    words = []
    word = bytearray()
    dropping = False
    for b in data:
        if b == 0x0D:
            if word:
                words.append(word.decode("ascii"))
                word = bytearray()
            continue
        ch = b & 0x7F
        if 0x61 <= ch <= 0x7A:
            ch -= 0x20
        if _is_word_char(ch):
            if len(word) >= WORD_CAPACITY:
                words.append(word.decode("ascii"))
                word = bytearray()
                continue  # this character is dropped
            word.append(ch)
        elif word:
            words.append(word.decode("ascii"))
            word = bytearray()
    if word:
        words.append(word.decode("ascii"))
    return words


def fortune_files(directory=FORTUNE_DIR):
    """The fortune text files, in name order; missing ones are an error."""
    paths = [os.path.join(directory, name) for name in sorted(FORTUNE_FILES)]
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        raise SystemExit("excgen: missing %s (install the package fortunes)" % ", ".join(missing))
    return paths


def fortunes(directory=FORTUNE_DIR):
    """Every fortune as bytes, in file then record order (records end at a "%" line),
    overstruck text as it reads (a character before a backspace is dropped)."""
    for path in fortune_files(directory):
        with open(path, "rb") as f:
            text = f.read()
            while b"\x08" in text:
                shorter = re.sub(rb"[^\x08]\x08", b"", text)
                if shorter == text:
                    break
                text = shorter
            for record in re.split(rb"\n%\n", text):
                if record.strip():
                    yield record


def fortune_counts(directory=FORTUNE_DIR):
    """Token counts of the generator's part of the fortunes and of the held-out part."""
    train, held = collections.Counter(), collections.Counter()
    for n, record in enumerate(fortunes(directory)):
        (held if n % HELD_OUT_EVERY == HELD_OUT_REMAINDER else train).update(tokens_of(record))
    return train, held


def license_files(directory=LICENSE_DIR):
    """The distinct licence texts of base-files (symbolic links to another left out)."""
    return sorted(p for p in glob.glob(os.path.join(directory, "*"))
                  if os.path.isfile(p) and not os.path.islink(p))


def file_counts(paths):
    counts = collections.Counter()
    for path in paths:
        with open(path, "rb") as f:
            counts.update(tokens_of(f.read()))
    return counts


# ---------------------------------------------------------------------------
# The module's translator

def translate(translator, words, exception_file=None):
    """The excgen_translate line ("R\\t..." or "D\\t...") of each word, in order."""
    args = [translator] + (["-e", exception_file] if exception_file else [])
    data = "".join(w + "\n" for w in words)
    run = subprocess.run(args, input=data.encode("ascii"), capture_output=True, check=False)
    if run.returncode != 0:
        raise SystemExit("excgen: %s failed: %s" % (translator, run.stderr.decode(errors="replace")))
    lines = run.stdout.decode("ascii").split("\n")[: len(words)]
    if len(lines) != len(words):
        raise SystemExit("excgen: %s gave %d lines for %d words" % (translator, len(lines), len(words)))
    return lines, run.stderr.decode().strip()


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        current = [i]
        for j, y in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x != y)))
        previous = current
    return previous[-1]


def score(output, prons):
    """(correct, edit distance, reference length) of one translator line against the
    word's pronunciations: the closest pronunciation counts."""
    said = spoken(output)
    best = None
    for pron in prons:
        ref = tuple(SAME_SOUND.get(c, c) for c in pron)
        d = edit_distance(said, ref)
        if best is None or d < best[1]:
            best = (d == 0, d, len(ref))
    return best
