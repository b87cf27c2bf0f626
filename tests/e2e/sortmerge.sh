#!/usr/bin/env bash
# End to end in a real terminal: the demo archive (mkarchiv) with 3000 records; in the launcher
# stand-in zobl, entry 5 starts the caller stand-in sortcall, which writes sort.inf for the
# project's data file by its mask's first field and starts sortfile; with little free memory it
# sorts seven segments and starts velkorpa, which merges them and, the demo file being indexed,
# hands it to the index builder qazp, which builds the index anew and returns to the launcher.
# Then the data file must hold the same records, sorted by the name, closed by its end record,
# and idxcheck must find the index sound, holding every record's name under its new number.
#   sortmerge.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
records=3000

"$bin/mkarchiv" demo "$c" --records "$records" --seed 5 >/dev/null
cp "$c/ARCHIV/DEMO.100" "$E2E_DIR/before.100"

# 60000 bytes free: segments of 60000 - 10000 = 50000 bytes, 499 records of 100 bytes.
e2e_run zobl DOS_MEM_FREE=60000

e2e_wait "Sortfile"
e2e_keys 5
# sortcall, sortfile, velkorpa and qazp run and the launcher comes back.
for i in $(seq 1 600); do
  [ -e "$c/SORT.INF" ] && grep -q "^ 7" "$c/SORT.INF" && [ ! -e "$c/PELLUM.QZ1" ] && [ ! -e "$c/QUARN.QZ1" ] &&
    e2e_screen | grep -qF "Sortfile" && break
  [ "$i" -eq 600 ] && e2e_fail "the launcher did not come back after the sort"
  sleep 0.05
done
e2e_wait "Recherche"
e2e_keys 0
e2e_wait "exit code 0"

printf 'C:\\ARCHIV\\DEMO    .100\r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n 7\r\n 1\r\n 500\r\n 999\r\n 1498\r\n 1997\r\n 2496\r\n 2995\r\n' \
  > "$E2E_DIR/want.inf"
cmp -s "$c/SORT.INF" "$E2E_DIR/want.inf" || { od -c "$c/SORT.INF" | head -20 >&2; e2e_fail "sort.inf is not the request and its seven segments"; }
leftover=$(find "$c/ARCHIV" -maxdepth 1 -name '~*' | wc -l)
[ "$leftover" -eq 0 ] || e2e_fail "files left beside the data file"

perl -e '
  my ($old, $new, $L) = @ARGV;
  sub records { open(my $f, "<:raw", $_[0]) or die; local $/; my $d = <$f>; my @r = unpack("(a$L)*", $d); return @r; }
  my @a = records($old); my @b = records($new);
  die "sizes differ\n" unless @a == @b;
  die "the end record moved\n" unless $a[-1] eq $b[-1] && substr($b[-1], 0, 1) eq "\x1A";
  pop @a; pop @b;
  for my $i (1 .. $#b) { die "record $i out of order\n" if substr($b[$i - 1], 20, 20) gt substr($b[$i], 20, 20); }
  die "not the same records\n" unless join("", sort @a) eq join("", sort @b);
' "$E2E_DIR/before.100" "$c/ARCHIV/DEMO.100" 100 || e2e_fail "the data file is not the old records sorted by the name"
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 1\r\n' > "$E2E_DIR/want.qzx"
cmp -s "$c/QAZX.QZ1" "$E2E_DIR/want.qzx" || e2e_fail "QAZX.QZ1 does not hand the sorted file to the builder from record 1"
# The demo's index is on the name, 20 bytes from position 21.
e2e_index_holds "$c/ARCHIV/DEMO.I01/DEMO.I01" "$c/ARCHIV/DEMO.100" 100 "21:20:L" "$records"
echo "sort and run-merge in a real terminal: ok"
