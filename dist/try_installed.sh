#!/usr/bin/env bash
# Runs the programs of an installation as a user would, on the PATH and in a
# directory of the user's own, and checks what they do: taviq strips the shipped
# example and taviq-check reports on it as the build's programs do; zsay speaks
# through the installed module, driver and exception file (-x shows the phonemes, -w
# writes a WAV file); VOICE.EXE prints its usage; man finds each page
# the build made.
#   try_installed.sh BUILD_DIR BIN ZEDERA DOC MAN
# BIN, ZEDERA, DOC and MAN are the installation's folders of the programs, of the
# module, of the docs and of the man pages (the folder above man1/).
set -euo pipefail
build=$(realpath "$1")
bin=$2 zedera=$3 doc=$4 man=$5
failures=0
ran=()
fail() { echo "$(basename "$0"): $*" >&2; failures=$((failures + 1)); }
home=$(mktemp -d /tmp/taviq-user.XXXXXX)
trap 'rm -rf "$home"' EXIT
export PATH=$bin:/usr/bin:/bin
cd "$home"
for program in taviq taviq-check zsay; do
  [ -e "$build/bin/$program" ] || continue
  [ "$(command -v "$program")" = "$bin/$program" ] || fail "$program is not $bin/$program"
done

cp "$doc/examples/DIALUP.CMD" .
status=0
taviq /S DIALUP.CMD DIALUP.SCR </dev/null >console.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "taviq /S DIALUP.CMD DIALUP.SCR exits $status"
tr -d '\r' <console.txt | tail -1 | grep -qx 'End of TAVIQ run.' || fail "taviq's console does not end its run"
mkdir reference
(cd reference && cp ../DIALUP.CMD . && "$build/bin/taviq" /S DIALUP.CMD DIALUP.SCR </dev/null >/dev/null 2>&1) || true
cmp -s DIALUP.SCR reference/DIALUP.SCR || fail "the installed taviq strips DIALUP.CMD otherwise than the build's"
ran+=("taviq /S")

# taviq-check reports on the example and on a script with findings as the build's does.
if [ -e "$build/bin/taviq-check" ]; then
  printf 'GOTO NOWHERE\r\nN1 = 100\r\n' >FINDINGS.CMD
  for script in DIALUP.CMD FINDINGS.CMD; do
    status=0
    taviq-check "$script" >check.out 2>&1 || status=$?
    expected=0
    "$build/bin/taviq-check" "$script" >reference/check.out 2>&1 || expected=$?
    [ "$status" -eq "$expected" ] || fail "taviq-check $script exits $status, the build's $expected"
    cmp -s check.out reference/check.out || fail "taviq-check $script reports otherwise than the build's"
  done
  [ "$expected" -eq 1 ] || fail "taviq-check FINDINGS.CMD finds nothing"
  ran+=(taviq-check)
fi

if [ -e "$zedera/VOICE.EXE" ]; then
  # A driver of zsay's own: a private socket path, and as root a network namespace of
  # its own for the abstract socket name that other drivers of the user take.
  export ZEDERA_VOICE_SOCKET=$home/voice.sock
  isolate=()
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    isolate=(unshare -n)
  fi
  # -x shows what the module sends, with no audio and no resident driver.
  shown=$("${isolate[@]}" zsay -x "Hello, world." 2>&1) || fail "zsay -x exits non-zero: $shown"
  [ -n "$shown" ] || fail "zsay -x shows nothing"
  [ "$shown" = "$("${isolate[@]}" "$build/bin/zsay" -x "Hello, world." 2>&1)" ] ||
    fail "the installed zsay -x shows otherwise than the build's: $shown"
  ran+=("zsay -x")
  # The shipped exception file is loaded by default: its first word is said its way
  # (by the module, the lexicon set aside).
  entry=$(head -1 "$zedera/english.exc" | tr -d '\r')
  word=${entry%%=*}
  status=0
  "${isolate[@]}" zsay --no-lexicon -w hello.wav -j journal.txt "${word,,}" >zsay.out 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "zsay -w hello.wav exits $status: $(cat zsay.out)"
  [ "$(head -c 4 hello.wav 2>/dev/null)" = RIFF ] || fail "zsay -w wrote no WAV file"
  grep -qF "speak \"${entry#*=} \$\"" journal.txt ||
    fail "the driver was not sent the shipped file's ${entry#*=} for $word"
  "$zedera/VOICE.EXE" --help | grep -q '/Q' || fail "VOICE.EXE --help lists no /Q"
  ran+=("zsay -w" "VOICE.EXE --help")
fi

for built in "$build"/man/*.1; do
  name=$(basename "$built" .1)
  [ "$(man -w "$name" 2>/dev/null)" = "$man/man1/$name.1.gz" ] || fail "man does not find $name(1) in $man"
  ran+=("man $name")
done
[ "$failures" -eq 0 ] || exit 1
echo "installed programs run from $home: $(printf '%s, ' "${ran[@]}" | sed 's/, $//')"
