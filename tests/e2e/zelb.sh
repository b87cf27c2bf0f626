#!/usr/bin/env bash
# End to end in a real terminal: the demo archive with an empty first index file (mkindex) and a
# second data file; the launcher stand-in starts zelb ("2"), which appends a range of the second
# file to the indexed demo file, hands off to the index builder qaz, which indexes the new records
# and starts zelb again through START.QZ1; idxcheck then finds a key for each new record and
# none for the others. Then in path mode a row's file is chosen in the file picker and copied into
# a new file named there.
#   zelb.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
"$bin/mkarchiv" demo "$c" --records 300 --seed 5 >/dev/null
rm -f "$c/QAZX.QZ1"
"$bin/mkindex" --replace --field 20,21 "$c/ARCHIV/DEMO.100" 1 I >/dev/null
"$bin/mkarchiv" data "$c/ARCHIV/NEU.100" --mask "$c/ARCHIV/DEMO.MSK" --records 40 --seed 9 >/dev/null
cp "$c/ARCHIV/DEMO.100" "$E2E_DIR/before.100"

e2e_run zobl

e2e_wait "═ Zobl ═"
e2e_keys 2
e2e_wait "Sauvegarde/copie/interclas./conversion"
e2e_keys Enter
e2e_wait "Sauvegarder / Copier / Interclasser"
# Row 1: drive C, NEU.100, records 5 to 24; F1 on row 2; the target DEMO.100, appended to.
e2e_keys Enter
e2e_keys N E U Enter
e2e_keys 5 Enter
e2e_keys 2 4 Enter
e2e_wait "      20 │"
e2e_keys F1
e2e_wait "Drive but: C"
e2e_keys Enter Enter
e2e_wait "déjà existant"
e2e_keys A
# The builder runs in zelb's place and starts it again.
for i in $(seq 1 600); do
  [ -e "$c/START.QZ1" ] && break
  [ "$i" -eq 600 ] && e2e_fail "the index builder never wrote START.QZ1"
  sleep 0.05
done
e2e_wait "Sauvegarde/copie/interclas./conversion" 30
[ "$(od -An -c "$c/START.QZ1" | tr -s ' ')" = " Z E L B . E X E \r \n" ] || e2e_fail "START.QZ1 is not ZELB.EXE"
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 301\r\n' | cmp -s - "$c/QAZX.QZ1" ||
  e2e_fail "QAZX.QZ1 does not hand off from record 301: $(od -c "$c/QAZX.QZ1" | head -3)"
[ ! -e "$c/QUARN.QZ1" ] || e2e_fail "a launch token was left"

# The demo file: its 300 records, records 5 to 24 of NEU.100, the copy's end record.
perl -e '
  my ($before, $neu, $demo) = @ARGV;
  local $/;
  open(my $b, "<:raw", $before) or die; my $old = <$b>;
  open(my $n, "<:raw", $neu) or die; my $src = <$n>;
  open(my $d, "<:raw", $demo) or die; my $now = <$d>;
  my $want = substr($old, 0, 300 * 100) . substr($src, 4 * 100, 20 * 100)
           . "\x1A-Fin fichier depuis : DEMO    .100" . ("-" x 65);
  exit($want eq $now ? 0 : 1);
' "$E2E_DIR/before.100" "$c/ARCHIV/NEU.100" "$c/ARCHIV/DEMO.100" || e2e_fail "DEMO.100 is not the old file and the range"

# The index holds a key for records 301 to 320, each the record's name folded to upper case.
e2e_index_keys "$c/ARCHIV/DEMO.I01/DEMO.I01" > "$E2E_DIR/keys.txt"
sort -t "$(printf '\t')" -k2,2n "$E2E_DIR/keys.txt" > "$E2E_DIR/got.txt"
perl -e '
  my ($file) = @ARGV;
  open(my $f, "<:raw", $file) or die; local $/; my $d = <$f>;
  for my $r (301 .. 320) {
    my $key = substr($d, ($r - 1) * 100 + 20, 20);
    $key =~ tr/a-z\x81\x84\x94/A-Z\x9A\x8E\x99/;
    print "$key\t$r\n";
  }
' "$c/ARCHIV/DEMO.100" > "$E2E_DIR/want.txt"
cmp -s "$E2E_DIR/want.txt" "$E2E_DIR/got.txt" || {
  diff "$E2E_DIR/want.txt" "$E2E_DIR/got.txt" | head -5 >&2
  e2e_fail "the index does not hold exactly the new records' keys"
}

# Path mode: the name cell opens the file picker, here after PgDn on the drive cell, which lists
# each file with its size and date; NEU.100 is chosen there and the table goes on with its
# records; the target is a new file typed with F2.
e2e_keys F2
e2e_wait "ESC= FIN      "
e2e_keys Enter
e2e_wait "Sauvegarder / Copier / Interclasser"
e2e_keys PageDown
e2e_wait "Sélecter fichier"
# A file's line in whole: its name, its size and its date with the year's two digits.
e2e_wait "│      NEU.100     4100 $(date -r "$c/ARCHIV/NEU.100" +%d.%m.%y) │"
e2e_keys N Enter
e2e_wait_gone "Sélecter fichier"
e2e_keys 3 Enter
e2e_keys 7 Enter
e2e_wait "       5 │"
e2e_screen | grep -qF "│ C │ NEU     .100 │       3│       7│       5 │" || e2e_fail "row 1 is not NEU.100, 3 to 7"
e2e_keys F1
e2e_wait "Drive but: C"
e2e_keys Enter
e2e_wait "ESC= Interruption  F2= Nouveau │"
e2e_keys F2
e2e_wait "Nouveau fichier: DEMO    .100"
e2e_keys P I C K Enter
e2e_wait "Sauvegarde/copie/interclas./conversion"
perl -e '
  my ($neu, $pick) = @ARGV;
  local $/;
  open(my $n, "<:raw", $neu) or die; my $src = <$n>;
  open(my $p, "<:raw", $pick) or die; my $now = <$p>;
  my $want = substr($src, 2 * 100, 5 * 100) . "\x1A-Fin fichier depuis : PICK    .100" . ("-" x 65);
  exit($want eq $now ? 0 : 1);
' "$c/ARCHIV/NEU.100" "$c/ARCHIV/PICK.100" || e2e_fail "PICK.100 is not records 3 to 7 of NEU.100"

# Out of zelb to the launcher, and out of the launcher.
e2e_keys Escape
e2e_wait "═ Zobl ═"
e2e_keys 0
e2e_wait "exit code 0"
echo "copy program in a real terminal: ok"
