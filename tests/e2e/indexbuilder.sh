#!/usr/bin/env bash
# End to end in a real terminal: a generated archive (mkarchiv) with two index directories
# (mkindex), the hand-off file QAZX.QZ1 and the launch token; qazp runs in tmux, builds both
# indexes and starts the launcher stand-in zobl. Then idxcheck must find every record's key, cut
# and folded as the descriptor says, in order, in each index.
#   indexbuilder.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
records=3000

"$bin/mkarchiv" demo "$c" --records "$records" --seed 11 >/dev/null
# Index 1: NAME (20 bytes from 21) and DATUM (10 from 71, right-aligned), equal keys allowed; in
# place of the demo's own index 1.
"$bin/mkindex" --replace --field 20,21 --field 10,71,R "$c/ARCHIV/DEMO.100" 1 I >/dev/null
# Index 2: ORT (15 from 56) and the header's record number (6 from 3), unique.
"$bin/mkindex" --field 15,56 --field 6,3 --unique "$c/ARCHIV/DEMO.100" 2 I >/dev/null
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 1\r\n' > "$c/QAZX.QZ1"
: > "$c/QUARN.QZ1"

e2e_run qazp

# The builder hands over to the launcher, which takes its return token.
e2e_wait "═ Zobl ═" 60
e2e_wait "Recherche"
[ ! -e "$c/QUARN.QZ1" ] || e2e_fail "the builder left the launch token"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "the launcher did not take the return token"
[ -e "$c/FARBEN.INI" ] || e2e_fail "no colour file"
[ -e "$c/IDX.MAX" ] || e2e_fail "no idx.max"
e2e_keys 0
e2e_wait "exit code 0"

# Every record's key, in the order (key, record number), as the builder must have cut it.
expected() {  # FIELDS (start:length:L|R,...) -> lines "KEY<tab>recno" in CP437
  perl -e '
    my ($file, $L, $fieldlist) = @ARGV;
    open(my $f, "<:raw", $file) or die "$file: $!";
    local $/; my $d = <$f>;
    my @fields = map { [split /:/] } split /,/, $fieldlist;
    my $n = int(length($d) / $L) - 1;
    my @out;
    for my $r (1 .. $n) {
      my $rec = substr($d, ($r - 1) * $L, $L);
      my $key = "";
      for my $fd (@fields) {
        my ($start, $len, $side) = @$fd;
        my $t = $start - 1 < $L ? substr($rec, $start - 1, $len) : "";
        $t =~ s/^ +//;
        if ($side eq "R") { $t =~ s/ +$//; $t = substr((" " x $len) . $t, -$len); }
        else { $t = substr($t . (" " x $len), 0, $len); }
        $key .= $t;
      }
      $key =~ tr/a-z\x81\x84\x94/A-Z\x9A\x8E\x99/;
      push @out, [$key, $r];
    }
    for my $k (sort { $a->[0] cmp $b->[0] or $a->[1] <=> $b->[1] } @out) { print "$k->[0]\t$k->[1]\n"; }
  ' "$c/ARCHIV/DEMO.100" 100 "$1"
}
found() {  # INDEX FILE -> lines "KEY<tab>recno" in CP437, from idxcheck
  "$bin/idxcheck" "$1" > "$E2E_DIR/check.txt" || { cat "$E2E_DIR/check.txt" >&2; e2e_fail "idxcheck: $1 is broken"; }
  iconv -f UTF-8 -t CP437 < "$E2E_DIR/check.txt" | perl -ne 'print "$1\t$2\n" if /^  "(.*)" (\d+)$/'
}
check() {  # INDEX FILE, FIELDS
  expected "$2" > "$E2E_DIR/want.txt"
  found "$1" > "$E2E_DIR/got.txt"
  [ "$(wc -l < "$E2E_DIR/want.txt")" -eq "$records" ] || e2e_fail "expected $records keys"
  cmp -s "$E2E_DIR/want.txt" "$E2E_DIR/got.txt" || {
    diff "$E2E_DIR/want.txt" "$E2E_DIR/got.txt" | head -5 >&2
    e2e_fail "the keys of $1 differ from the records"
  }
}
check "$c/ARCHIV/DEMO.I01/DEMO.I01" "21:20:L,71:10:R"
check "$c/ARCHIV/DEMO.I02/DEMO.I01" "56:15:L,3:6:L"
[ ! -e "$c/ARCHIV/DEMO.I01/DEMO.I02" ] || e2e_fail "a continuation file below the limit"
echo "index builder in a real terminal: ok"
