/*
 * Tests the string routines, which work on bytes of code page 437 and count positions from 1.
 * Fixed tables cover the edge cases, and WILDFIND, STRCOUNT and UPCASEX are also compared with
 * slow, plain versions on random input. Routines that change a string do so in place and keep its
 * size, giving a new length separately where characters drop out. Inputs are often wrapped in
 * Exact so that a read outside the text can be caught.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lowlevel/strings.h"
#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using namespace platform::literals;

namespace {

// A string whose bytes sit in a heap block of exactly their size, so that a read past either end
// is caught by the address sanitizer.
class Exact {
public:
    explicit Exact(std::string_view s) : bytes_(new char[s.size() ? s.size() : 1]), size_(s.size()) {
        std::copy(s.begin(), s.end(), bytes_.get());
    }
    // Lets an Exact be passed wherever a string_view is wanted. The view points into the block and
    // is valid only as long as the object lives.
    operator std::string_view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// WILDFIND by its definition, position by position.
int reference_wildfind(int start, std::string_view t, std::string_view p) {
    // This test comes before the one for an empty pattern. An empty pattern therefore gives start
    // back only when start lies within the text: 3 in "Abcdef" gives 3, but 7 gives 0.
    if (start < 1 || t.empty() || static_cast<std::size_t>(start) > t.size()) return 0;
    if (p.empty()) return start;
    // Written as a sum because t.size() - p.size() would wrap around when the pattern is longer
    // than the text.
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + p.size() <= t.size(); ++i) {
        std::size_t k = 0;
        while (k < p.size() && (p[k] == '?' || fold_az(static_cast<std::uint8_t>(t[i + k])) ==
                                                   fold_az(static_cast<std::uint8_t>(p[k]))))
            ++k;
        if (k == p.size()) return static_cast<int>(i + 1);
    }
    return 0;
}

}  // namespace

TEST(Wildfind, FindsFoldedLettersAndQuestionMarksFromTheStart) {
    // The "@`" rows guard the folding: 40h and 60h differ by 20h, just like a capital and its
    // small letter, but must not match each other.
    struct Case {
        int start;
        std::string text, pattern;
        int want;
    } cases[] = {
        {1, "Abcdef", "cD", 3},  {4, "Abcdef", "cD", 0},    {1, "Abcdef", "b?d", 2},
        {0, "Abcdef", "cD", 0},  {3, "Abcdef", "", 3},      {7, "Abcdef", "", 0},
        {1, "", "", 0},          {1, "Abcdef", "??????", 1}, {2, "Abcdef", "??????", 0},
        {1, "abc", "abcd", 0},   {1, "xx?y", "?Y", 3},       {1, "ab", "?", 1},
        {1, "AXBXCX", "x?x", 2}, {3, "AXBXCX", "x?x", 4},    {1, "MAEDCHEN 12", "12", 10},
        {1, "a-b", "-", 2},      {1, "@`", "`", 2},          {1, "@`", "@", 1},  // not letters: exact
        {-5, "abc", "a", 0},
    };
    for (const Case& c : cases) {
        const Exact text(c.text), pattern(c.pattern);
        EXPECT_EQ(WILDFIND(c.start, text, pattern), c.want)
            << c.start << " '" << c.text << "' '" << c.pattern << "'";
    }
}

TEST(Wildfind, DoesNotFoldUmlauts) {
    // The literal is split because D and C are hex digits and would otherwise be read as part of
    // the \x8E escape.
    const std::string text = "M\x8E" "DCHEN";  // MÄDCHEN
    EXPECT_EQ(WILDFIND(1, text, "\x84"), 0);    // ä
    EXPECT_EQ(WILDFIND(1, text, "\x8E"), 2);
    EXPECT_EQ(WILDFIND(1, text, "m?d"), 1);
}

TEST(Wildfind, AgreesWithItsDefinitionOnRandomRecords) {
    // The fixed seed gives the same records in each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    const std::string alphabet = "aAbBcC?-\x84\x8E xyz@`";
    auto pick = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 40000; ++round) {
        const std::string t = pick(rng() % (round % 4 == 0 ? 400 : 120));  // long ones take wider compares
        std::string p = pick(rng() % 9);
        // Cuts the pattern out of the text, since purely random ones would seldom match. The size
        // test keeps the modulus above 0 and the cut within the text.
        if (round % 3 == 0 && t.size() > 8) p = t.substr(rng() % (t.size() - 7), 1 + rng() % 7);
        if (round % 5 == 0 && !p.empty()) p[rng() % p.size()] = '?';
        // Runs from 0 to t.size() + 1, so both starts just outside the text occur as well.
        const int start = static_cast<int>(rng() % (t.size() + 2));
        const Exact et(t), ep(p);
        ASSERT_EQ(WILDFIND(static_cast<std::int16_t>(start), et, ep), reference_wildfind(start, t, p))
            << start << " '" << t << "' '" << p << "'";
        // STRCOUNT by its definition: exact, non-overlapping, from the left.
        int count = 0;
        for (std::size_t i = 0; !p.empty() && i + p.size() <= t.size();) {
            std::size_t k = 0;
            while (k < p.size() && (p[k] == '?' || p[k] == t[i + k])) ++k;
            if (k == p.size()) {
                ++count;
                // Skips the whole match, so that the next one cannot overlap it: "aaa" holds "aa"
                // once, not twice.
                i += p.size();
            } else {
                ++i;
            }
        }
        ASSERT_EQ(STRCOUNT(et, ep), count) << "'" << t << "' '" << p << "'";
    }
}

TEST(Strcount, CountsNonOverlappingMatchesWithQuestionMarks) {
    struct Case {
        std::string text, pattern;
        int want;
    } cases[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1},  {"A#B#C", "#", 2}, {"A#B#C", "", 0},
        {"", "a", 0},      {"abAB", "ab", 1},  // case-sensitive
        {"a1b2c3", "?", 6}, {"a1b2c3", "??", 3}, {"xaybzc", "?b", 1},
        {"ab?ab", "b?a", 1},
    };
    for (const Case& c : cases) {
        const Exact text(c.text), pattern(c.pattern);
        EXPECT_EQ(STRCOUNT(text, pattern), c.want) << "'" << c.text << "' '" << c.pattern << "'";
    }
}

TEST(Rinstr, FindsTheLastMatchEndingAtOrBeforeThePosition) {
    struct Case {
        int position;
        std::string text, pattern;
        int want;
    } cases[] = {
        {11, "C:\\DATA\\OLD", "\\", 8}, {7, "C:\\DATA\\OLD", "\\", 3}, {2, "C:\\DATA\\OLD", "\\", 0},
        {6, "abcabc", "abc", 4},        {5, "abcabc", "abc", 1},         {6, "abcabc", "ABC", 0},
        {99, "abcabc", "bc", 5},  // beyond the text: its end
        {0, "abc", "a", 0},
        {3, "abc", "", 0},
    };
    for (const Case& c : cases) {
        // pos is both input and result: it goes in as the last position a match may cover and
        // comes back as the match's start, or 0. In "abcabc" from 5 the second "abc" would end at
        // 6, so the answer is 1.
        std::int16_t pos = static_cast<std::int16_t>(c.position);
        const Exact text(c.text), pattern(c.pattern);
        RINSTR(pos, text, pattern);
        EXPECT_EQ(pos, c.want) << c.position << " '" << c.text << "' '" << c.pattern << "'";
    }
}

TEST(Fieldpos, GivesStartAndLengthOfAField) {
    // Only the first character of sep separates, as the "#x" row shows. A field past the last one
    // gives length 0 and the position after the text: field 4 of "ab#cde#f" starts at 9. Field 0
    // is answered the same way.
    struct Case {
        std::string text, sep;
        int field;
        int start, length;
    } cases[] = {
        {"ab#cde#f", "#", 1, 1, 2}, {"ab#cde#f", "#", 2, 4, 3}, {"ab#cde#f", "#", 3, 8, 1},
        {"ab#cde#f", "#", 4, 9, 0}, {"ab#cde#f", "#x", 2, 4, 3}, {"", "#", 1, 1, 0},
        {"", "#", 5, 1, 0},         {"ab#", "#", 2, 4, 0},       {"#ab", "#", 1, 1, 0},
        {"ab", "#", 1, 1, 2},       {"ab#cd", "#", 0, 6, 0},     {"a##b", "#", 3, 4, 1},
    };
    for (const Case& c : cases) {
        std::int16_t start = -7, length = -7;
        FIELDPOS(c.text, c.sep, static_cast<std::int16_t>(c.field), start, length);
        EXPECT_EQ(start, c.start) << "'" << c.text << "' field " << c.field;
        EXPECT_EQ(length, c.length) << "'" << c.text << "' field " << c.field;
    }
    std::int16_t start = 42, length = 0;
    FIELDPOS("ab#cd", "", 1, start, length);
    // Without a separator there are no fields: length becomes -1 and start is left untouched.
    EXPECT_EQ(length, -1);
    EXPECT_EQ(start, 42);
}

TEST(Upcase, UpcaseazFoldsOnlyAToZ) {
    // The characters ` and { are the direct neighbours of a and z, so a range that is one too wide
    // would show.
    std::string t = "abz AZ \x84\x81{`@ 09";
    UPCASEAZ(t);
    EXPECT_EQ(t, "ABZ AZ \x84\x81{`@ 09");
}

TEST(Upcase, UpcasexFoldsWithTheUmlautPairs) {
    const std::string pairs = "äÄöÖüÜ"_cp;
    // Makes sure that _cp has turned the UTF-8 source text into the single bytes that the cases
    // below rely on.
    ASSERT_EQ(pairs, "\x84\x8E\x94\x99\x81\x9A");
    struct Case {
        std::string text, pairs, want;
    } cases[] = {
        {"mädchen"_cp, pairs, "MÄDCHEN"_cp},
        {"ÄÖÜ äöü"_cp, pairs, "ÄÖÜ ÄÖÜ"_cp},
        {"größe 1a"_cp, pairs, "GRÖßE 1A"_cp},  // ß (E1h) is no pair's first
        {"éa"_cp, pairs, "éA"_cp},
        {"abc", "aX", "XBC"},        // a pair wins over folding
        {"abc", "aXaY", "YBC"},      // the later pair wins
        {"XYZ", "aX", "XYZ"},        // a second of a pair stays
        {"abc", "bQc", "AQC"},       // an odd last character pairs with nothing
        {"", pairs, ""},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        const Exact p(c.pairs);
        UPCASEX(t, p);
        EXPECT_EQ(t, c.want) << platform::cp437::to_utf8(c.text) << " / " << platform::cp437::to_utf8(c.pairs);
    }
    // The cached table follows a change of the list.
    std::string a = "a", b = "a";
    UPCASEX(a, "aX");
    // Both lists have the same length, so a cache that compared only lengths would give X again.
    UPCASEX(b, "aY");
    EXPECT_EQ(a, "X");
    EXPECT_EQ(b, "Y");
}

TEST(Upcase, UpcasexAgreesWithItsDefinitionOnEveryByte) {
    // The definition: the pair list searched from its end for the character at an odd place.
    auto reference = [](std::string t, std::string_view pairs) {
        for (char& c : t) {
            bool paired = false;
            // Dividing and multiplying by 2 drops an odd last character. Going backwards makes the
            // later pair win: for "aXaY" the first one looked at is aY.
            for (std::size_t k = pairs.size() / 2 * 2; k >= 2 && !paired; k -= 2)
                if (pairs[k - 2] == c) {
                    c = pairs[k - 1];
                    // Ends the search, so that the replaced character is not looked up again in
                    // the earlier pairs.
                    paired = true;
                }
            if (!paired) c = static_cast<char>(fold_az(static_cast<std::uint8_t>(c)));
        }
        return t;
    };
    std::mt19937 rng(7);
    // The long list has 150 pairs that turn q into itself, which keeps q from being folded to Q,
    // and its only other pair stands at the very end.
    const std::string lists[] = {"äÄöÖüÜ"_cp, "", "aXéÉ"_cp, "\x8E\x84", std::string(300, 'q') + "zZ"};
    for (const std::string& pairs : lists) {
        for (int round = 0; round < 300; ++round) {
            std::string t;
            for (std::size_t i = 0, n = rng() % (round % 2 ? 90 : 400); i < n; ++i) t += static_cast<char>(rng() % 256);
            // Worked out before the call, because UPCASEX changes t in place.
            const std::string want = reference(t, pairs);
            UPCASEX(t, pairs);
            ASSERT_EQ(t, want) << platform::cp437::to_utf8(pairs);
        }
    }
}

TEST(Trimflags, RemovesCodesUpTo32AtTheChosenEnds) {
    // Flag 1 trims the front and flag 2 the end. Higher bits have no effect: 4 acts like 0, and 5
    // like 1.
    struct Case {
        std::string text;
        int flags;
        std::string front;  // the first newlen characters
    } cases[] = {
        {"  ab  ", 3, "ab"},   {"  ab  ", 1, "ab  "},  {"  ab  ", 2, "  ab"},   {"  ab  ", 0, "  ab  "},
        {"  ab  ", 4, "  ab  "}, {"  ab  ", 5, "ab  "}, {"    ", 3, ""},         {"    ", 1, ""},
        {"    ", 2, ""},       {"", 3, ""},            {std::string("\0\t a b\x1F\x20", 7), 3, "a b"},
        {"a\xFF ", 3, "a\xFF"},  // 255 is not a blank
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        std::int16_t len = -1;
        TRIMFLAGS(t, static_cast<std::int16_t>(c.flags), len);
        EXPECT_EQ(t.size(), c.text.size());  // the caller cuts
        EXPECT_EQ(t.substr(0, static_cast<std::size_t>(len)), c.front) << "'" << c.text << "' " << c.flags;
    }
}

TEST(Removal, CharDelAndRangeDelCloseUpAtTheFront) {
    std::string t = "a-b--c-";
    std::int16_t len = 0;
    CHARDEL(t, "-x", len);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(t.substr(0, 3), "abc");
    // Three characters remain at the front, but the string keeps its 7; cutting it to len is left
    // to the caller.
    EXPECT_EQ(t.size(), 7u);
    t = "abc";
    CHARDEL(t, "", len);
    EXPECT_EQ(len, 3);

    t = "a1b2\xE1" "c9";
    RANGEDEL(t, '0', '9', len);
    EXPECT_EQ(t.substr(0, static_cast<std::size_t>(len)), "ab\xE1" "c");
    t = "a\x80\xFF" "b";
    // The bounds are unsigned codes. Compared as signed characters, 80h and FFh would be negative
    // and fall outside 128 to 255.
    RANGEDEL(t, 128, 255, len);
    EXPECT_EQ(t.substr(0, static_cast<std::size_t>(len)), "ab");
}

TEST(Shift, StrshlAndStrshrMoveTheTailWithinTheText) {
    std::string t = "abcdefgh";
    STRSHL(t, 4, 2);  // "defgh" to position 2; the last two keep their content
    EXPECT_EQ(t, "adefghgh");
    t = "abcdefgh";
    // Five places are left from position 4, so "bcdef" arrives and "gh" is lost. The two ranges
    // overlap: copying forwards byte by byte would read characters already overwritten and give
    // "abcbcbcb".
    STRSHR(t, 2, 4);  // "bcdefgh" from position 4, the end dropped
    EXPECT_EQ(t, "abcbcdef");
    t = "abcdefgh";
    // None of these four calls has a valid pair of positions, so the text has to come through all
    // of them unchanged.
    STRSHL(t, 9, 1);   // from beyond the text
    STRSHL(t, 3, 3);   // to not below from
    STRSHR(t, 2, 9);   // to beyond the text
    STRSHR(t, 0, 3);
    EXPECT_EQ(t, "abcdefgh");
}

TEST(Straddr, GivesAHandleThatTurnsBackIntoTheString) {
    platform::testing::TestMachine tm;
    std::string a = "first", b = "second";
    const std::int32_t ha = STRADDR(a), hb = STRADDR(b);
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(STRADDR(a), ha);
    // The handle leads to the very same string object, not to a copy, so a has to stay alive while
    // its handle is in use.
    EXPECT_EQ(string_at(ha), &a);
    EXPECT_EQ(*string_at(hb), "second");
    EXPECT_EQ(string_at(0), nullptr);
    // A number that was not given out as a handle gives a null pointer, as 0 does.
    EXPECT_EQ(string_at(hb + 1), nullptr);
}

TEST(Arrsort, SortsBySignedBytesWithPrefixesFirst) {
    // Bytes compare as signed values: 80h is -128 and FFh is -1, so both come before "a" (97), and
    // Ä (8Eh) before "A". Only the first count elements are sorted, and a count of 0 or less
    // changes nothing.
    struct Case {
        std::vector<std::string> in;
        int count, descending;
        std::vector<std::string> want;
    } cases[] = {
        {{"B", "AB", "A", "Ä"_cp}, 4, 0, {"Ä"_cp, "A", "AB", "B"}},
        {{"B", "AB", "A", "Ä"_cp}, 4, 1, {"B", "AB", "A", "Ä"_cp}},
        {{"c", "b", "a", "0"}, 2, 0, {"b", "c", "a", "0"}},
        {{"c", "b"}, 0, 0, {"c", "b"}},
        {{"c", "b"}, -3, 1, {"c", "b"}},
        {{"", "\xFF", "\x7F", "\x80", "a"}, 5, 0, {"", "\x80", "\xFF", "a", "\x7F"}},
        {{"b", "a", "b", "a", "c", "a"}, 6, 0, {"a", "a", "a", "b", "b", "c"}},
    };
    for (Case& c : cases) {
        ARRSORT(c.in, static_cast<std::int16_t>(c.count), static_cast<std::int16_t>(c.descending));
        EXPECT_EQ(c.in, c.want);
    }
    // Sorting from an element in the middle leaves the ones before it.
    std::vector<std::string> v{"z", "c", "b", "a"};
    // The span starts at the second element, so "z" is out of reach and stays in front.
    ARRSORT(std::span<std::string>(v).subspan(1), 3, 0);
    EXPECT_EQ(v, (std::vector<std::string>{"z", "a", "b", "c"}));
}
