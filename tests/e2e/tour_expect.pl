#!/usr/bin/env perl
# The bytes each step of the tour must leave, computed from the files the step started from and
# from the file formats alone, without the programs' code. Each command writes what it computes
# to standard output (bytes in code page 437) or, for the checks, exits 1 with a line saying what
# is wrong.
#   tour_expect.pl result   DATA L NAME12 FIRST:LENGTH:TERM ...   hits of a search, upper-cased, end record
#   tour_expect.pl marked   RESULT L NAME12                       the marked records, unmarked, end record
#   tour_expect.pl listing  RESULT MASK DATE                      the printed listing of the marked records
#   tour_expect.pl keys     DATA L FIRST:LENGTH:L|R ...           "KEY<tab>RECORD" in key order
#   tour_expect.pl appended TARGET SOURCE L NAME12                the copy's append and its end record
#   tour_expect.pl text     DATA L                                the text export: data parts and CR LF
#   tour_expect.pl imported TEXT L NAME12                         the text import into a new file
#   tour_expect.pl rearranged SOURCE L TL NAME12 ROW ...          ROW: LENGTH:FROM:TO, or LENGTH:0:TO:TEXT
#   tour_expect.pl sorted   BEFORE AFTER L FIRST:LENGTH:AUF|AB    check: the same records in key order
#   tour_expect.pl mehrmen  FILE ENTRIES                          check: the check record behind the entries
# Record positions count from 1 over the whole record (21 is the first byte of the data part).
use strict;
use warnings;

sub slurp {
    my ($path) = @_;
    open(my $f, "<:raw", $path) or die "$path: $!\n";
    local $/;
    my $d = <$f>;
    return defined $d ? $d : "";
}

# The records of a data file, its end record left out.
sub records {
    my ($path, $L) = @_;
    my $d = slurp($path);
    die "$path is not whole records of $L bytes\n" if length($d) % $L || length($d) < $L;
    my @r = unpack("(a$L)*", $d);
    pop @r;
    return @r;
}

sub end_record {
    my ($text, $name, $L) = @_;
    return substr("\x1A" . $text . $name . ("-" x $L), 0, $L);
}

# Upper case as the search folds it: a to z and the three umlauts.
sub upper {
    my ($s) = @_;
    $s =~ tr/a-z\x84\x94\x81/A-Z\x8E\x99\x9A/;
    return $s;
}

my $command = shift @ARGV // "";
binmode(STDOUT);

if ($command eq "result") {
    my ($data, $L, $name, @terms) = @ARGV;
    my @tests = map {
        my ($first, $length, $term) = split /:/, $_, 3;
        my $pattern = join "", map { $_ eq "?" ? "." : quotemeta } split //, upper($term);
        [$first, $length, qr/$pattern/s]
    } @terms;
    for my $r (records($data, $L)) {
        my $u = upper($r);
        print $u unless grep { substr($u, $_->[0] - 1, $_->[1]) !~ $_->[2] } @tests;
    }
    print end_record("Fin du fichier : ", $name, $L);
} elsif ($command eq "marked") {
    my ($result, $L, $name) = @ARGV;
    print " " . substr($_, 1) for grep { substr($_, 0, 1) eq "\xFB" } records($result, $L);
    print end_record("Fin du fichier : ", $name, $L);
} elsif ($command eq "listing") {
    my ($result, $mask, $date) = @ARGV;
    my $m = slurp($mask);
    my $line = sub { substr($m . (" " x 5940), ($_[0] - 1) * 132, 132) };
    my $number = sub { my $t = $_[0]; $t =~ s/^\s+|\s+$//g; return $t eq "" ? 0 : $t + 0 };
    my $head = $line->(1);
    my $L = $number->(substr($head, 29, 4)) + 20;
    my @fields;
    for my $i (1 .. $number->(substr($head, 0, 8))) {
        my $f = $line->($i + 1);
        push @fields, [$number->(substr($f, 98, 3)), $number->(substr($f, 116, 3)), $number->(substr($f, 119, 3))];
    }
    my $print = $line->(40);
    my $width = $number->(substr($print, 0, 3));
    die "the listing is computed for a width of 80 without numbers\n" if $width != 80;
    my $every = substr($print, 119, 1) eq "J";
    my $double = substr($print, 122, 1) eq "J";
    my $per_page = $number->(substr($print, 129, 3)) + 8;
    my $blank_controls = sub { my $t = $_[0]; $t =~ s/[\x00-\x1F]/ /g; return $t };
    my @texts = map { $blank_controls->(substr($line->(40 + $_), 0, $width)) } 1 .. 5;

    # The marked records' listing: page length 72, then per page the (empty) heading, the date
    # line, two line feeds and the five texts, the record lines, a form feed after each full page
    # and one at the end.
    my $out = "\x1BCH";
    my ($page, $on_page) = (1, 0);
    for my $r (records($result, $L)) {
        next if substr($r, 0, 1) ne "\xFB";
        if ($on_page == 0) {
            $out .= "\r\n";
            $out .= "Date : $date" . (" " x 99) . " Page: " . sprintf("%6d", $page) . "\r\n" if $date ne "";
            $out .= "\n\n";
            $out .= ($every ? $_ : "") . "\r\n" for @texts;
            $out .= "\x1BH" if $double;
            $page++;
        }
        my $text = " " x (length($r) - 20 > $width ? length($r) - 20 : $width);
        my $data = substr($r, 20);
        for my $f (@fields) {
            my ($column, $length, $first) = @$f;
            next if $column <= 0 || $column == 255 || $first < 1 || $length < 1 || $first > length($data);
            my $piece = $blank_controls->(substr($data, $first - 1, $length));
            $piece = substr($piece, 0, length($text) - $column + 1) if $column - 1 + length($piece) > length($text);
            substr($text, $column - 1, length($piece)) = $piece if $column <= length($text);
        }
        $out .= substr($text, 0, 80) . "\r\n";
        if (++$on_page >= $per_page) { $out .= "\f"; $on_page = 0; }
    }
    print $out . "\f";
} elsif ($command eq "keys") {
    my ($data, $L, @fields) = @ARGV;
    my @plan = map { [split /:/] } @fields;
    my @keys;
    my $n = 0;
    for my $r (records($data, $L)) {
        $n++;
        my $key = "";
        for my $f (@plan) {
            my ($first, $length, $side) = @$f;
            (my $t = substr($r, $first - 1, $length)) =~ s/^ +//;
            if ($side eq "R") { $t =~ s/ +$//; $t = substr((" " x $length) . $t, -$length); }
            else { $t = substr($t . (" " x $length), 0, $length); }
            $key .= $t;
        }
        push @keys, [upper($key), $n];
    }
    print "$_->[0]\t$_->[1]\n" for sort { $a->[0] cmp $b->[0] or $a->[1] <=> $b->[1] } @keys;
} elsif ($command eq "appended") {
    my ($target, $source, $L, $name) = @ARGV;
    print records($target, $L), records($source, $L), end_record("-Fin fichier depuis : ", $name, $L);
} elsif ($command eq "text") {
    my ($data, $L) = @ARGV;
    print substr($_, 20) . "\r\n" for records($data, $L);
} elsif ($command eq "imported") {
    my ($text, $L, $name) = @ARGV;
    my $n = 0;
    for my $l (split /\r\n/, slurp($text)) {
        $n++;
        print " 1" . sprintf("%06X", $n) . (" " x 12) . substr($l . (" " x $L), 0, $L - 20);
    }
    print end_record("-Fin fichier depuis : ", $name, $L);
} elsif ($command eq "rearranged") {
    my ($source, $L, $TL, $name, @rows) = @ARGV;
    my @plan = map { [split /:/, $_, 4] } @rows;
    for my $r (records($source, $L)) {
        my $data = " " x ($TL - 20);
        for my $p (@plan) {
            my ($length, $from, $to, $text) = @$p;
            my $piece = $from == 0 ? substr(($text // "") . (" " x $length), 0, $length) : substr($r, 19 + $from, $length);
            substr($data, $to - 1, $length) = $piece;
        }
        print substr($r, 0, 20) . $data;
    }
    print end_record("-DATEIENDE : ", $name, $TL);
} elsif ($command eq "sorted") {
    my ($before, $after, $L, $key) = @ARGV;
    my ($first, $length, $direction) = split /:/, $key;
    my @a = records($before, $L);
    my @b = records($after, $L);
    die "the end record changed\n" if substr(slurp($before), -$L) ne substr(slurp($after), -$L);
    die "not the same records\n" unless join("", sort @a) eq join("", sort @b);
    for my $i (1 .. $#b) {
        my ($x, $y) = (substr($b[$i - 1], $first - 1, $length), substr($b[$i], $first - 1, $length));
        die "records $i and " . ($i + 1) . " are out of order\n" if $direction eq "AUF" ? $x gt $y : $x lt $y;
    }
} elsif ($command eq "mehrmen") {
    my ($file, $entries) = @ARGV;
    my $d = slurp($file);
    die "$file holds no check record behind $entries entries\n" if length($d) < ($entries + 1) * 37;
    my $sum = 0;
    for my $i (0 .. $entries - 1) {
        $sum += $_ for unpack("C*", substr($d, $i * 37, 25)), unpack("C*", substr($d, $i * 37, 12));
    }
    my $want = sprintf("%-25s", " $sum") . substr($d, ($entries - 1) * 37 + 25, 12);
    my $got = substr($d, $entries * 37, 37);
    die "the check record is \"$got\", not \"$want\"\n" if $got ne $want;
} else {
    die "usage: tour_expect.pl result|marked|listing|keys|appended|text|imported|rearranged|sorted|mehrmen ...\n";
}
