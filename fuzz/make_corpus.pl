#!/usr/bin/perl
# Gathers the seed corpora of the fuzz targets from the test fixtures: the script
# files of the golden cases and the examples, and the string literals of the tests of
# the grammar, the exception loader, the translator and the library. Each seed is
# prefixed by the control bytes its target reads first.
#
#   make_corpus.pl SOURCE_ROOT OUTPUT_FOLDER
#
# Writes OUTPUT_FOLDER/<target>/seed-NNNN, one file per distinct seed; uses only
# Perl's core (perl-base).
use strict;
use warnings;
use File::Path qw(make_path remove_tree);

my ($root, $out) = @ARGV;
die "usage: make_corpus.pl SOURCE_ROOT OUTPUT_FOLDER\n" unless defined $out;

sub slurp {
  my ($path) = @_;
  open(my $file, '<:raw', $path) or return '';
  local $/;
  my $bytes = <$file>;
  close($file);
  return defined $bytes ? $bytes : '';
}

# The C++ string literals of a file, with their escapes decoded; raw strings too.
sub literals {
  my ($path) = @_;
  my $text = slurp($path);
  my @found;
  while ($text =~ /R"\((.*?)\)"|"((?:[^"\\\n]|\\.)*)"/gs) {
    if (defined $1) {
      push @found, $1;
      next;
    }
    my $s = $2;
    $s =~ s/\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.)/decode($1)/ge;
    push @found, $s;
  }
  return @found;
}

sub decode {
  my ($e) = @_;
  my %simple = (n => "\n", r => "\r", t => "\t", '0' => "\0", a => "\a", b => "\b",
                f => "\f", v => "\x0B", e => "\e");
  return chr(hex(substr($e, 1))) if $e =~ /^x/;
  return chr(oct($e)) if $e =~ /^[0-7]+$/ && length($e) > 1;
  return $simple{$e} if exists $simple{$e};
  return $e;
}

my %written;
sub seed {
  my ($target, $bytes) = @_;
  return if $written{$target}{$bytes}++;
  my $dir = "$out/$target";
  make_path($dir);
  my $n = scalar(keys %{$written{$target}});
  open(my $file, '>:raw', sprintf("%s/seed-%04d", $dir, $n)) or die "$dir: $!\n";
  print $file $bytes;
  close($file);
}

remove_tree($out);
make_path($out);

# Script files: whole runs in every form (first byte: form switch and /K), and
# each of their lines for the parse.
my @scripts = (glob("$root/tests/golden/*/*.CMD"), glob("$root/tests/golden/*/*.cmd"),
               glob("$root/tests/check/*/*.CMD"), glob("$root/examples/*.CMD"));
for my $path (@scripts) {
  my $script = slurp($path);
  seed('fuzz_taviq_run', chr($_) . $script) for (48 .. 59);
  seed('fuzz_check_script', $script) if length($script) <= 4096;
  # The formatter: indent 4 in each keyword style, indent 0 and 8 in the full one.
  seed('fuzz_format', chr($_) . $script) for (4, 13, 22, 0, 8);
  # The forms as written: a name of 5 bytes, blocks of 1 and of 256 bytes.
  if (length($script) <= 4000) {
    seed('fuzz_check_output', "\x05A.CMD" . chr($_) . $script) for (0, 255);
  }
  for my $line (split /\r\n|\r|\n/, $script) {
    seed('fuzz_parse_statement', $line) if length($line) <= 256;
  }
}
for my $line (literals("$root/grammar/script_test.cc"), literals("$root/grammar/engine_test.cc")) {
  seed('fuzz_parse_statement', $line) if length($line) <= 256 && $line !~ /\0/;
}

# Exception files: read in whole blocks, in pieces of 64 bytes, and cut by a read error.
for my $file (literals("$root/zedera/talk_exceptions_test.cc"),
              literals("$root/zedera/test_translation_cases.h")) {
  next unless $file =~ /=/;
  seed('fuzz_read_exceptions', "\x40\x00" . $file);
  seed('fuzz_read_exceptions', "\x43\x00" . $file);
  seed('fuzz_read_exceptions', "\x48\x01" . $file);
}

# Files that meet each capacity stop, which no test literal reaches: 409 keys of six
# characters and a seventh that no longer fits; a translation that fills XLATIONS.
my $keys = join('', map { "KEY$_=X\r" } 100 .. 508);
my $full = "A=B\r\nC=" . ('T' x 8187);
for my $file ($keys . "ABC=X\r\nD=E\r\n", $keys . "AB=C\r=D\r\nE=F\r\n",
              $full . "\r\nD=E\r\n", $full . "T\r\nD=E\r\n") {
  seed('fuzz_read_exceptions', "\x40\x00" . $file);
  seed('fuzz_read_exceptions', "\x43\x00" . $file);
}

# Texts to speak: with an empty dictionary, with the fixed one, and with a dictionary
# of the tests' own given before a NUL.
my $dictionary = "HELLO=/HEH LOW\r\nWORLD=WE\$RL\$D\r\n";
for my $text (literals("$root/zedera/talk_test.cc"), literals("$root/zedera/test_translation_cases.h")) {
  next if $text =~ /\0/;
  seed('fuzz_talk', "\x00" . $text);
  seed('fuzz_talk', "\x02" . $text);
  seed('fuzz_talk', "\x01" . $dictionary . "\0" . $text);
}

# Names and numbers: each under the six current directories.
for my $text (literals("$root/library/disc_test.cc"), literals("$root/library/format_test.cc")) {
  next if $text =~ /\0/ || length($text) > 200;
  seed('fuzz_fname_cda32', chr($_) . $text) for (0 .. 5);
}

# Lines of English for the normaliser, from its table of cases.
for my $text (literals("$root/programs/zsay/normalise_test.cc")) {
  seed('fuzz_normalise', $text) unless $text eq '';
}

# SSML documents, from the reader's table of cases.
for my $text (literals("$root/programs/zsay/ssml_test.cc")) {
  seed('fuzz_ssml', $text) if $text =~ /</;
}

# Language server sessions: framed JSON-RPC messages that open a script, ask for
# each kind of answer at a few places, edit it and close; and the test's messages.
sub json_string {
  my ($s) = @_;
  $s =~ s/([\\"])/\\$1/g;
  $s =~ s/([\x00-\x1F\x7F-\xFF])/sprintf("\\u%04x", ord($1))/ge;
  return "\"$s\"";
}
sub framed { my ($body) = @_; return "Content-Length: " . length($body) . "\r\n\r\n" . $body; }
my $uri = '"textDocument":{"uri":"file:///T.CMD"}';
for my $path ((@scripts)[0 .. 11]) {
  next unless defined $path;
  my $script = slurp($path);
  next if length($script) > 4000;
  my $session = framed('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}')
              . framed('{"jsonrpc":"2.0","method":"initialized","params":{}}')
              . framed('{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":'
                       . '{"uri":"file:///T.CMD","version":1,"text":' . json_string($script) . '}}}');
  my $id = 2;
  for my $method (qw(hover completion definition references documentSymbol)) {
    for my $place ([0, 0], [1, 3], [2, 6]) {
      $session .= framed(sprintf('{"jsonrpc":"2.0","id":%d,"method":"textDocument/%s","params":{%s,'
                                 . '"position":{"line":%d,"character":%d}}}', $id++, $method, $uri, @$place));
    }
  }
  $session .= framed('{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":'
                     . '{"uri":"file:///T.CMD","version":2},"contentChanges":[{"range":{"start":'
                     . '{"line":1,"character":0},"end":{"line":1,"character":2}},"text":"GOTO X\n"}]}}');
  $session .= framed(sprintf('{"jsonrpc":"2.0","id":%d,"method":"shutdown"}', $id)) . framed('{"jsonrpc":"2.0","method":"exit"}');
  seed('fuzz_lsp', $session);
}
for my $message (literals("$root/lsp/server_test.cc")) {
  seed('fuzz_lsp', framed($message)) if $message =~ /^\{/;
}

# The driver's request decoder: calls of every function, one after another, in each
# piece size; a string of exactly the kept length and one past it; an unfinished call.
{
  my $calls = "\x00/HEHLOW\$" . "\x01\x32\x00" . "\x02\xAF\x00" . "\x62" . "\x63" . "\x00\$";
  my $full = "\x00" . ("A" x 4096) . "\$";
  my $over = "\x00" . ("B" x 4097) . "\$";
  for my $piece (0 .. 7) {
    seed('fuzz_voice_decoder', chr($piece) . $calls);
    seed('fuzz_voice_decoder', chr($piece) . $full . "\x62");
  }
  seed('fuzz_voice_decoder', "\x05" . $over . $calls);
  seed('fuzz_voice_decoder', "\x00" . $calls . "\x00HALF");
  seed('fuzz_voice_decoder', "\x01\x7F\xFF\x02\x01");
}

# A libFuzzer dictionary of the script language's keywords and operators, from the
# quoted words of the grammar source, for the parse and the whole-run targets.
my %words;
for my $line (split /\n/, slurp("$root/grammar/script.gram")) {
  $line =~ s/^\s*#.*//;
  $line =~ s/\s#\s.*$//;
  while ($line =~ /"((?:[^"\\]|\\.)+)"/g) {
    my $word = $1;
    $word =~ s/\\(x[0-9A-Fa-f]{2}|.)/decode($1)/ge;
    $words{$word} = 1;
  }
}
open(my $dict, '>:raw', "$out/script.dict") or die "$out/script.dict: $!\n";
for my $word (sort keys %words) {
  (my $escaped = $word) =~ s/([^A-Za-z0-9 ])/sprintf("\\x%02X", ord($1))/ge;
  print $dict "\"$escaped\"\n";
}
close($dict);
printf("%-22s %5d words\n", 'script.dict', scalar(keys %words));

for my $target (sort keys %written) {
  printf("%-22s %5d seeds\n", $target, scalar(keys %{$written{$target}}));
}
