#!/usr/bin/env bash
# End to end in a real terminal: the launcher stand-in starts zelb ("2"); menu item 2 exports the
# indexed demo data file to DEMO.CR1 (one line per record: its bytes 21 to 100 and CR LF), erasing
# ("E") an old text of that name that stands beside the demo's index directory; menu item 3
# imports that text into the new data file BACK.100, whose records carry the demo's data parts
# behind new headers (" 1", the number in hexadecimal, blanks) and the end record.
#   zelb_text.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
"$bin/mkarchiv" demo "$c" --records 250 --seed 3 >/dev/null
rm -rf "$c/QAZX.QZ1"
[ -d "$c/ARCHIV/DEMO.I01" ] || e2e_fail "the demo has no index directory"
printf 'an old text\r\n' > "$c/ARCHIV/DEMO.CR1"

e2e_run zobl

e2e_wait "═ Zobl ═"
e2e_keys 2
e2e_wait "Sauvegarde/copie/interclas./conversion"
# Item 2: the source and target shown (DEMO.100, DEMO.CR1), taken as they are; the old text erased.
e2e_keys Down Enter
e2e_wait "indiquez départ et but"
e2e_keys Enter Enter Enter Enter Enter
e2e_wait "déjà existant"
e2e_keys E
e2e_wait "Sauvegarde/copie/interclas./conversion" 30
head -c -100 "$c/ARCHIV/DEMO.100" | LC_ALL=C fold -b -w100 | LC_ALL=C cut -b21- | LC_ALL=C sed 's/$/\r/' |
  cmp -s - "$c/ARCHIV/DEMO.CR1" || e2e_fail "DEMO.CR1 is not one line per record"

# Item 3: the source DEMO.CR1 shown, the target typed: BACK.
e2e_keys Down Down Enter
e2e_wait "Indiquez départ et but"
e2e_keys Enter Enter Enter Enter
e2e_keys B A C K Enter
e2e_wait "Sauvegarde/copie/interclas./conversion" 30
perl -e '
  my ($demo, $back) = @ARGV;
  local $/;
  open(my $d, "<:raw", $demo) or die; my $old = <$d>;
  open(my $b, "<:raw", $back) or die; my $now = <$b>;
  my $want = "";
  for my $i (1 .. 250) { $want .= sprintf(" 1%06X%12s", $i, "") . substr($old, ($i - 1) * 100 + 20, 80); }
  $want .= "\x1A-Fin fichier depuis : BACK    .100" . ("-" x 65);
  exit($want eq $now ? 0 : 1);
' "$c/ARCHIV/DEMO.100" "$c/ARCHIV/BACK.100" || e2e_fail "BACK.100 does not hold the demo's records behind new headers"
ls "$c/ARCHIV" | grep -q '^~' && e2e_fail "files were left beside the targets"

e2e_keys Escape
e2e_wait "═ Zobl ═"
e2e_keys 0
e2e_wait "exit code 0"
echo "copy program's text export and import in a real terminal: ok"
