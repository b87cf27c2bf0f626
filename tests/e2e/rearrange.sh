#!/usr/bin/env bash
# End to end in a real terminal: the demo archive (mkarchiv) and an indexed, empty target NEU.100
# beside it (mkindex). From the launcher stand-in zobl ("4"), the rearrangement program takes
# DEMO.100 as its source and NEU of data length 080 as its target, to be written anew; a new
# table of two rows is typed and F2 saves and runs it; the program hands over to the index
# builder qazp, which comes back to the launcher, and idxcheck finds every record's key in the
# index. A second run appends the source again with the saved table, run at once, and the index
# is extended alike. A third run appends once more on a disk with room for part of it only: the
# user gives the full disk up, the run says that the target is incomplete and still hands it to
# the builder, and the index holds the key of every record the target holds.
#   rearrange.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
records=300

"$bin/mkarchiv" demo "$c" --records "$records" --seed 5 >/dev/null
"$bin/mkarchiv" data "$c/ARCHIV/NEU.100" --mask "$c/ARCHIV/DEMO.MSK" --records 0
# The index of NEU.100: its first 20 data bytes (record positions 21 to 40).
"$bin/mkindex" --field 20,21 "$c/ARCHIV/NEU.100" 1 I >/dev/null

e2e_run zobl

# The launcher is back, the builder having run: no token is left.
back_in_launcher() {
  e2e_wait "═ Zobl ═" 60
  for i in $(seq 1 200); do
    [ ! -e "$c/QUARN.QZ1" ] && [ ! -e "$c/PELLUM.QZ1" ] && break
    [ "$i" -eq 200 ] && e2e_fail "a token was left"
    sleep 0.05
  done
}
# The source list, DEMO.100 (the first), the proposed data length 080, the target NEU.
select_neu() {
  e2e_wait "Sélect fichier"
  e2e_keys s
  e2e_wait "C:\\ARCHIV\\*.999"
  e2e_keys Enter
  e2e_wait "Longueur du fichier but:80"
  e2e_keys Enter
  e2e_wait "Fichier but"
  e2e_keys N E U Enter
  e2e_wait " Nouvelle donnée"
}

# First run: NEU.100 written anew through a new table of two rows.
e2e_wait "═ Zobl ═"
e2e_keys 4
select_neu
e2e_keys Up Enter                    # " Réécrire "
e2e_wait "C:│NEU     .100"
e2e_keys r
e2e_wait "Nom tableau  :"
e2e_keys t 1 Enter
e2e_wait "001 │"
e2e_keys 2 0 Enter 1 Enter 1 Enter   # NAME: 20 bytes from 1 to 1
e2e_wait "001 │  020   │ 001 │ 020"
e2e_keys 1 5 Enter 3 6 Enter 2 1 Enter  # ORT: 15 bytes from 36 to 21
e2e_wait "002 │  015   │ 036 │ 050"
e2e_keys F2
back_in_launcher
[ -e "$c/ARCHIV/T1.UMW" ] || e2e_fail "the table was not saved"
grep -q $'^ 0 \r$' "$c/QAZX.QZ1" || e2e_fail "the hand-off file does not say 0: $(cat -A "$c/QAZX.QZ1")"

# Second run: the same source appended with the saved table, run at once.
e2e_keys 4
select_neu
e2e_keys Down Enter                  # " Rajouter "
e2e_wait "C:│NEU     .100"
e2e_keys r
e2e_wait "Nom tableau  :"
e2e_keys t 1 Enter
e2e_wait "Réagencement fichier"
e2e_keys Enter
back_in_launcher
grep -q $'^ '"$((records + 1))"$' \r$' "$c/QAZX.QZ1" || e2e_fail "the hand-off file does not name the first new record: $(cat -A "$c/QAZX.QZ1")"
e2e_keys 0
e2e_wait "exit code 0"

# The target: each source record twice, its header kept, NAME at 1 and ORT at 21, then the end
# record.
perl -e '
  my ($src, $dst) = @ARGV;
  local $/;
  open(my $s, "<:raw", $src) or die; my $d = <$s>;
  open(my $t, "<:raw", $dst) or die; my $n = <$t>;
  my $count = int(length($d) / 100) - 1;
  my $want = "";
  for my $pass (1, 2) {
    for my $r (1 .. $count) {
      my $rec = substr($d, ($r - 1) * 100, 100);
      my $data = substr($rec, 20, 20) . substr($rec, 55, 15);
      $want .= substr($rec, 0, 20) . $data . (" " x (80 - length($data)));
    }
  }
  $want .= substr("\x1a-DATEIENDE : NEU     .100" . ("-" x 100), 0, 100);
  exit($want eq $n ? 0 : 1);
' "$c/ARCHIV/DEMO.100" "$c/ARCHIV/NEU.100" || e2e_fail "NEU.100 is not the source converted twice"

# Every record's key in the index, in key order, as the builder must have cut it.
e2e_index_holds "$c/ARCHIV/NEU.I01/NEU.I01" "$c/ARCHIV/NEU.100" 100 "21:20:L" $((2 * records))

# Third run: appended again, each program with room for 20000 bytes more on drive C.
e2e_tmux kill-server
e2e_run zobl DOS_DRIVE_FREE=C=20000
e2e_wait "═ Zobl ═"
e2e_keys 4
select_neu
e2e_keys Down Enter                  # " Rajouter "
e2e_wait "C:│NEU     .100"
e2e_keys r
e2e_wait "Nom tableau  :"
e2e_keys t 1 Enter
e2e_wait "Réagencement fichier"
e2e_keys Enter
e2e_wait "Accès interdit" 30
e2e_keys i                           # the full disk given up
e2e_wait "fichier but incomplet"
e2e_keys Enter
back_in_launcher
e2e_keys 0
e2e_wait "exit code 0"
size=$(stat -c %s "$c/ARCHIV/NEU.100")
kept=$((size / 100 - 1 - 2 * records))
[ $((size % 100)) -eq 0 ] && [ "$kept" -gt 0 ] && [ "$kept" -lt "$records" ] \
  || e2e_fail "NEU.100 is not its records and part of the third run's: $size bytes"
[ "$(tail -c 100 "$c/ARCHIV/NEU.100" | head -c 26)" = $'\x1a-DATEIENDE : NEU     .100' ] \
  || e2e_fail "NEU.100 does not end in its end record"
grep -q $'^ '"$((2 * records + 1))"$' \r$' "$c/QAZX.QZ1" || e2e_fail "the hand-off file does not name the first new record: $(cat -A "$c/QAZX.QZ1")"
e2e_index_holds "$c/ARCHIV/NEU.I01/NEU.I01" "$c/ARCHIV/NEU.100" 100 "21:20:L" $((2 * records + kept))
echo "rearrangement in a real terminal: ok"
