// What the retrieval program leaves in the files after what real machines do to it: data files
// too large for DOS (sparse here) refused before anything is read or written, an appending
// export killed at any of its writes, and temporary files of stopped runs cleaned up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "periphery.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"

using namespace retrieval_test;
using namespace platform::keys;
using platform::testing::FileLook;
using platform::testing::look_at;
using platform::testing::make_sparse;

namespace {

class Safety : public Periphery {
protected:
    Safety() = default;
    explicit Safety(platform::testing::TestMachine::Options o) : Periphery(std::move(o)) {}

    std::vector<std::string> recs;
    void SetUp() override {
        recs = {
            rec(1, {"Müller", "Hans", "Köln"}), rec(2, {"Weber", "Anna", "Lyon"}), rec(3, {"Roth", "Jürgen", "Bern"}),
            rec(4, {"Klein", "Käthe", "Genf"}), rec(5, {"Braun", "Otto", "Wien"}),
        };
    }
    std::string old_file(std::size_t n) const {
        std::string bytes;
        for (std::uint32_t k = 1; k <= n; ++k) bytes += rec(100 + k, {"Alt", "Bestand"});
        return bytes + end_of("OLD     .135");
    }
    // The records of the data file as a search for every record puts them in its result file.
    std::string hits() const {
        std::string out;
        for (const std::string& r : recs) out += upper(r);
        return out;
    }
    // The host files whose names end with one of the temporary files' or the notes' extensions.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tm.folder()))
            if (e.path().extension() == ".TMP" || e.path().extension() == ".JNL") out.push_back(e.path().filename().string());
        return out;
    }
    void delete_source() { tm.keys(F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('4'), Down, Enter); }
};

const std::uint64_t kSizes[] = {0x7FFFFFFFull, 0x80000000ull, 2'200'000'100ull, 3'000'000'000ull};

bool too_large(std::uint64_t bytes) { return platform::too_large(static_cast<std::int64_t>(bytes)); }

}  // namespace

// ---- files too large for DOS ---------------------------------------------------------------------

TEST_F(Safety, ADataFileTooLargeIsNamedAndTheProgramEndsBeforeReadingIt) {
    for (const std::uint64_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        install_archive(recs);
        if (!make_sparse(tm.path("ARCHIV/TEST.135"), data_file(), bytes)) GTEST_SKIP() << "no sparse files here";
        const FileLook before = look_at(tm.path("ARCHIV/TEST.135"));
        if (too_large(bytes)) {
            tm.keys(wait_text(17, 11, " Fichier TEST    .135 trop grand (2 Go et plus) "), Enter);
            EXPECT_EQ(run_variant(4).end, RunEnd::Chain);
            EXPECT_FALSE(tm.exists("ARCHIV/SUCHD001.SUC"));
        } else {
            // The largest DOS file is searched (its first block here, then Escape).
            tm.keys(wait_text(7, 3, " NAME        :"), "?", F3, Esc, wait_text(2, 22, " Nombre: 485 "));
            EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
            EXPECT_EQ(result().substr(0, 5 * reclen()), hits());
        }
        EXPECT_TRUE(tm.script().done());
        EXPECT_TRUE(look_at(tm.path("ARCHIV/TEST.135")) == before);
        again();
    }
}

TEST_F(Safety, ASourceFileThatGrewTooLargeIsNeitherCompactedNorCut) {
    for (const std::uint64_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        install_archive(recs);
        const std::string data = data_file();
        FileLook before;
        // Another workstation makes the data file larger once the hit list shows.
        bool grown = false;
        recorder.on_new_shot = [&](const Shot& s) {
            if (grown || s.at(2, 23, 7) != "Nombre:") return;
            grown = make_sparse(tm.path("ARCHIV/TEST.135"), data, bytes);
            before = look_at(tm.path("ARCHIV/TEST.135"));
        };
        to_list(1, "weber");
        delete_source();
        // 2^31 - 1 bytes are no whole number of 135-byte records.
        tm.keys(wait_text(17, 11, too_large(bytes) ? " Fichier TEST    .135 trop grand" : " Fichier TEST    .135 défectueux"), Enter);
        back_in_list();
        EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
        if (!grown) GTEST_SKIP() << "no sparse files here";
        EXPECT_TRUE(tm.script().done());
        EXPECT_FALSE(ever_shown("Mot de passe"));
        EXPECT_TRUE(look_at(tm.path("ARCHIV/TEST.135")) == before);
        EXPECT_TRUE(leftovers().empty());
        recorder.on_new_shot = nullptr;
        again();
    }
}

TEST_F(Safety, AnIndexFileTooLargeIsNeverReadAndItsDataFileIsRefusedAsIndexed) {
    for (const std::uint64_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        install_archive(recs);
        std::filesystem::create_directory(tm.path("ARCHIV/TEST.I01"));
        if (!make_sparse(tm.path("ARCHIV/TEST.I01/TEST.I01"), "index", bytes)) GTEST_SKIP() << "no sparse files here";
        const FileLook index = look_at(tm.path("ARCHIV/TEST.I01/TEST.I01"));
        const std::string data = data_file();
        to_list(1, "weber");
        delete_source();
        tm.keys(wait_text(17, 11, " Fichier est indexé. "), Enter);
        back_in_list();
        EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
        EXPECT_TRUE(tm.script().done());
        EXPECT_EQ(data_file(), data);
        EXPECT_TRUE(look_at(tm.path("ARCHIV/TEST.I01/TEST.I01")) == index);
        std::filesystem::remove_all(tm.path("ARCHIV/TEST.I01"));
        again();
    }
}

TEST_F(Safety, AnExportTargetTooLargeIsRefusedUntouched) {
    install_archive(recs);
    if (!make_sparse(tm.path("ARCHIV/OLD.135"), old_file(5), 3'000'000'000ull)) GTEST_SKIP() << "no sparse files here";
    const FileLook before = look_at(tm.path("ARCHIV/OLD.135"));
    to_list(5);
    for (platform::Key choice : {Up, Down}) {  // " Réécrire", " Rajouter"
        annex('1');
        name("old");
        tm.keys(wait_text(13, 31, " Réécrire"), choice, Enter, wait_text(17, 11, " Fichier OLD     .135 trop grand"), Enter);
        back_in_list();
    }
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(tm.script().done());
    EXPECT_TRUE(look_at(tm.path("ARCHIV/OLD.135")) == before);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Safety, AMaskTooLargeIsNamedAndTheProgramEnds) {
    install_archive(recs);
    if (!make_sparse(tm.path("ARCHIV/TEST.MSK"), tm.read_file("ARCHIV/TEST.MSK"), 0x80000000ull))
        GTEST_SKIP() << "no sparse files here";
    tm.keys(wait_text(17, 11, " Fichier TEST    .MSK trop grand"), Enter);
    EXPECT_EQ(run_variant(4).end, RunEnd::Chain);
    EXPECT_TRUE(tm.script().done());
}

// ---- an appending export killed ---------------------------------------------------------------

namespace {

// Buffers of two records, so that the append takes several writes.
platform::testing::TestMachine::Options two_record_buffers() {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_FREE"] = "30300";
    return o;
}

class KilledAppend : public Safety {
protected:
    KilledAppend() : Safety(two_record_buffers()) {}

    // The archive, and OLD.135 of 5 records beside it.
    void prepare() {
        install_archive(recs);
        tm.write_file("ARCHIV/OLD.135", old_file(5));
    }
    // The run that appends every hit to OLD.135, in a child killed before its k-th write to the
    // target or its note (k = 0: not killed); the number of those writes comes back.
    platform::testing::ChildEnd append_in_child(int k, double cut_to) {
        platform::testing::KillBeforeWrite hook(k, cut_to, [](const std::string& p) {
            return p.find("OLD.135") != std::string::npos || p.find("~APP") != std::string::npos;
        });
        return platform::testing::run_in_child(tm, &hook, [&] {
            to_list(5);
            annex('1');
            name("old");
            tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter);
            back_in_list();
            run_variant(4);
            return std::min(hook.writes(), 255);
        });
    }
    // The next program that opens OLD.135: the retrieval program with it as its data file, left
    // at once.
    void open_old_again() {
        write_project("C:\\ARCHIV\\TEST    .MSK", "C:\\ARCHIV\\OLD     .135");
        tm.write_file("QUARN.QZ1", "");
        tm.keys(wait_text(7, 3, " NAME        :"), Esc);
        EXPECT_EQ(run_variant(4).end, RunEnd::Chain);
    }
};

}  // namespace

TEST_F(KilledAppend, AtAnyWriteTheNextProgramFindsTheTargetAsBeforeOrWithTheWholeAppend) {
    const char* env = std::getenv("ARCHIV_KILL_SEED");
    const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (ARCHIV_KILL_SEED replays it)\n";
    SCOPED_TRACE("kill seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    prepare();
    const platform::testing::ChildEnd whole = append_in_child(0, 1);
    ASSERT_FALSE(whole.killed);
    const int writes = whole.status;
    ASSERT_GE(writes, 4) << "the note, several blocks, the end record";
    const std::string before = old_file(5);
    const std::string after = before.substr(0, 5 * reclen()) + hits() + end_of("OLD     .135");
    ASSERT_EQ(tm.read_file("ARCHIV/OLD.135"), after);
    EXPECT_TRUE(leftovers().empty());

    for (int k = 1; k <= writes; ++k) {
        // Killed just before the k-th write, and killed in the middle of it.
        for (const double cut_to : {1.0, std::uniform_real_distribution<double>(0.05, 0.95)(rng)}) {
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes) + ", cut to " + std::to_string(cut_to));
            prepare();
            ASSERT_TRUE(append_in_child(k, cut_to).killed);
            open_old_again();
            const std::string now = tm.read_file("ARCHIV/OLD.135");
            EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
            EXPECT_TRUE(leftovers().empty());
        }
    }
}

// ---- temporary files ---------------------------------------------------------------------------

TEST_F(Safety, ARunOfExportsACompactionAndADeletionLeavesNoTemporaryFile) {
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(2));
    to_list(1, "weber");
    annex('1');
    name("new");
    back_in_list();
    annex('1');
    name("old");
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter);  // " Rajouter"
    back_in_list();
    delete_source();  // WEBER from the data file
    tm.keys(wait_text(9, 37, " - Mot de passe ? - "), "xov", Enter);
    back_in_list();
    tm.keys(F9, wait_text(5, 2, "√"));
    annex('4');  // the marked record deleted from the result file: none left, the follow-up menu
    tm.keys(wait_text(16, 41, " Poursuiv.rech. "), Esc, wait_text(7, 3, " NAME        :"), Esc);
    EXPECT_EQ(run_variant(5).end, RunEnd::Chain);
    ASSERT_TRUE(tm.script().done()) << screen();
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.135"), upper(recs[1]) + end_of("NEW     .135"));
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), old_file(2).substr(0, 2 * reclen()) + upper(recs[1]) + end_of("OLD     .135"));
    EXPECT_EQ(data_file(), recs[0] + recs[2] + recs[3] + recs[4] + end_of("TEST    .135", formats::endtext::Compaction));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(Safety, StaleTemporaryFilesGoBeforeAnExportAndOneAnotherProgramHoldsStays) {
    install_archive(recs);
    tm.write_file("ARCHIV/~RET0001.TMP", "left by a killed export");
    tm.write_file("ARCHIV/~RET0002.TMP", "being written by another workstation");
    tm.write_file("ARCHIV/~ZEL0001.TMP", "another program's");
    platform::testing::FileHolder other(tm, "C:\\ARCHIV\\~RET0002.TMP", 2, 0);
    ASSERT_TRUE(other.held());
    to_list(5);
    annex('1');
    name("new");
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.135"), hits() + end_of("NEW     .135"));
    EXPECT_FALSE(tm.exists("ARCHIV/~RET0001.TMP"));
    EXPECT_EQ(tm.read_file("ARCHIV/~RET0002.TMP"), "being written by another workstation");
    EXPECT_EQ(tm.read_file("ARCHIV/~ZEL0001.TMP"), "another program's");
}
