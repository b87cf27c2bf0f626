// How each build ends and what it hands to its next program; the launch token, the drive test
// and the error trap of the start-up.
#include "fixture.h"
#include "formats/qazx.h"
#include "indexbuilder/mainbib1.h"
#include "platform/cp437.h"

using namespace buildertest;
using namespace indexbuilder;
using platform::RunOutcome;
using platform::testing::press;
using platform::testing::wait_text;
namespace keys = platform::keys;

namespace {

// Leaves a one-index archive ready to build. The key is 10 bytes from position 21, where the data
// part starts after the 20 header bytes, so the three records give three keys. The hand-off starts
// at record 1, and without the token no build gets past its start.
void prepare(Archive& a) {
    a.mask();
    a.data({"one", "two", "three"});
    a.index(1, {field(10, 21)});
    a.hand_off(1);
    a.token();
}

TEST(BuildEnds, EachBuildStartsItsNextProgramWithItsToken) {
    struct Case {
        const Build* build;
        bool exit_mode_file, restart_marker;
        RunOutcome::End end;
        const char* next;     // chain name
        const char* token;    // the token file left for the next program, "" none
        bool marker_after;
        bool start_file;
    };
    using E = RunOutcome::End;
    // Read each row as build, files present before the run, then what must be left after it. For
    // kQAZM1 the restart marker alone changes the next program and is used up, while with the
    // exit-mode file beside it the run ends to DOS and the marker stays. kQAZWUM goes on to the
    // same program either way. Names are compared with their case, so "Zobl.exe" and "zobl.exe"
    // are different results.
    const Case cases[] = {
        {&kQAZM1, false, false, E::Chain, "Zobl.exe", "PELLUM.QZ1", false, false},
        {&kQAZM1, false, true, E::Chain, "Gorv.exe", "QUARN.QZ1", false, false},
        {&kQAZM1, true, true, E::ToDos, "", "", true, false},
        {&kQAZWUM, false, false, E::Chain, "WUM.exe", "QUARN.QZ1", false, false},
        {&kQAZWUM, true, true, E::Chain, "WUM.exe", "QUARN.QZ1", true, false},
        {&kQAZP, false, false, E::Chain, "zobl.exe", "PELLUM.QZ1", false, false},
        {&kQAZP, true, false, E::Chain, "zobl.exe", "PELLUM.QZ1", false, false},
        {&kQAZ, false, false, E::Chain, "ZELB.exe", "QUARN.QZ1", false, true},
        {&kQAZ, true, false, E::Chain, "zobl.exe", "PELLUM.QZ1", false, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.build->name) + (c.exit_mode_file ? " EXE-EXEP" : "") +
                                 (c.restart_marker ? " NEUSTART" : "");
        Archive a;
        prepare(a);
        if (c.exit_mode_file) a.tm.write_file("EXE-EXEP.QZ1", "");
        if (c.restart_marker) a.tm.write_file("NEUSTART.QZ1", "");
        // A character in an unusual colour makes clearing visible: afterwards both the cell and
        // its attribute must have changed.
        a.tm.video().put(5, 5, 'X', 0x4E);
        const RunOutcome out = a.run(*c.build);
        EXPECT_EQ(out.end, c.end) << what << ": " << out.message;
        EXPECT_EQ(out.chain_name, c.next) << what;
        // Three records must give three record numbers in file 1 of index 1, which rules out an
        // ending reached without building.
        EXPECT_EQ(a.recnos(1, 1).size(), 3u) << what << ": the index was built first";
        // Both token names are tested in every case. With PELLUM.QZ1 expected, the launch token
        // QUARN.QZ1 must therefore be gone, and with "" neither may remain.
        for (const char* t : {"PELLUM.QZ1", "QUARN.QZ1"})
            EXPECT_EQ(a.tm.exists(t), std::string(t) == c.token) << what << " " << t;
        EXPECT_EQ(a.tm.exists("NEUSTART.QZ1"), c.marker_after) << what;
        if (c.start_file) {
            EXPECT_EQ(a.tm.read_file("START.QZ1"), "ZELB.EXE\r\n") << what;
            // Eight characters plus CR and LF make 10 bytes, so nothing may follow the line end.
            EXPECT_EQ(a.tm.read_file("START.QZ1").size(), 10u);
        } else {
            EXPECT_FALSE(a.tm.exists("START.QZ1")) << what;
        }
        if (c.end == E::ToDos) {
            EXPECT_EQ(a.tm.video().char_at(5, 5), ' ') << what << ": the screen is cleared";
            EXPECT_EQ(a.tm.video().attr_at(5, 5), 0x07) << what << ": white on black";
        } else if (c.exit_mode_file && c.build == &kQAZP) {
            // This case chains on, so the console's current attribute is tested here and not a
            // cell of the screen.
            EXPECT_EQ(a.tm.machine().console().attribute(), 0x07) << what << ": white on black first";
        }
    }
}

TEST(StartUp, WithoutTheLaunchTokenEveryBuildEndsAtOnceTouchingNothing) {
    for (const Build* b : {&kQAZM1, &kQAZWUM, &kQAZP, &kQAZ}) {
        Archive a;
        prepare(a);
        // Differs from the token only in the last character of the extension, so a looser name
        // match would let the build start.
        a.tm.write_file("quarn.qz2", "");  // not the token
        // prepare() has already laid the token down, so it is taken away again before the run.
        std::filesystem::remove(a.tm.path("QUARN.QZ1"));
        // The hand-off and the index are read before the run, so that the comparisons below show
        // any byte the build changed.
        const std::string hand_off = a.tm.read_file("QAZX.QZ1");
        const std::string index = a.tm.read_file(a.index_file(1, 1));
        a.tm.video().put(1, 1, 'X', 0x4E);
        const RunOutcome out = a.run(*b);
        EXPECT_EQ(out.end, RunOutcome::End::ToDos) << b->name;
        EXPECT_EQ(out.exit_code, 1) << b->name;
        EXPECT_NE(out.message.find("started from the launcher"), std::string::npos) << b->name << ": " << out.message;
        EXPECT_EQ(a.tm.read_file("QAZX.QZ1"), hand_off) << b->name;
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), index) << b->name;
        // The cell put on the screen before the run is still there, so the early end does not
        // clear the screen either.
        EXPECT_EQ(a.tm.video().char_at(1, 1), 'X') << b->name;
        EXPECT_FALSE(a.tm.exists("FARBEN.INI")) << b->name;
    }
}

TEST(StartUp, ALaunchTokenIsTakenWhateverTheCaseOfItsName) {
    Archive a;
    prepare(a);
    // Only the spelling on the host changes. The run must both find the token under this name and
    // delete it under this name; the chain name shows that the build went all the way through.
    std::filesystem::rename(a.tm.path("QUARN.QZ1"), a.tm.path("quarn.qz1"));
    EXPECT_EQ(a.run(kQAZM1).chain_name, "Zobl.exe");
    EXPECT_FALSE(a.tm.exists("quarn.qz1"));
}

TEST(StartUp, ACurrentDriveThatTakesNoFileEndsToDosBeforeAnyIndex) {
    Archive a;
    prepare(a);
    const std::string index = a.tm.read_file(a.index_file(1, 1));
    // With the default counts every matching create fails, so trying again would not help the
    // program.
    Fault fault(platform::FsOp::Create, "LIKE-WOW.MAN", platform::DosErr::WriteProtected);
    a.tm.machine().fs().set_fault_hook(&fault);
    const RunOutcome out = a.run(kQAZP);
    // The hook is a plain pointer to a local object that is destroyed before the archive, so it is
    // taken out as soon as the run is over.
    a.tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(out.end, RunOutcome::End::ToDos);
    // Shows that the run really met the fault; otherwise an end for some other reason would pass
    // too.
    EXPECT_GT(fault.hits(), 0);
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), index);
    EXPECT_FALSE(a.tm.exists("PELLUM.QZ1"));
}

TEST(ErrorTrap, ARunTimeErrorOffersRetryOrTheEndWithoutANextProgram) {
    for (const char answer : {'n', 'a'}) {
        Archive a;
        prepare(a);
        // The colour file cannot be written the first time: the disk is full. (It is written
        // beside its place first.)
        Fault fault(platform::FsOp::Write, "~QAZ0001.TMP", platform::DosErr::None, 0, 1);
        // The write now moves half its bytes and reports no error, so the program has to notice
        // the short count itself. With after 0 and times 1 only the first write is hit, and a
        // repeated one succeeds.
        fault.shorten();
        a.tm.machine().fs().set_fault_hook(&fault);
        // Has to be in place before the run, because it copies the screen while the program waits
        // for the answer; by the time run() returns the message may be gone.
        ScreenGrab grab(a.tm, 17, 11, "Diskette/Platte voll : 61");
        a.tm.keys(press(platform::char_key(static_cast<std::uint8_t>(answer))));
        const RunOutcome out = a.run(kQAZP);
        a.tm.machine().fs().set_fault_hook(nullptr);
        ASSERT_TRUE(grab.taken()) << answer;
        EXPECT_EQ(grab.text(19, 11, 29), "<N=Neuer Versuch> <A=Abbruch>");
        if (answer == 'n') {
            EXPECT_EQ(out.chain_name, "zobl.exe") << "the write was repeated and the run went on";
            // The file must be complete, with no trace of the half-written first attempt.
            EXPECT_EQ(a.tm.read_file("FARBEN.INI"), delivered_colour_file("/M", false));
        } else {
            EXPECT_EQ(out.end, RunOutcome::End::ToDos);
            EXPECT_FALSE(a.tm.exists("PELLUM.QZ1"));
        }
    }
}

TEST(ErrorTrap, TheEndClosesTheOpenIndexFilesThroughTheEngineFirst) {
    TestMachine tm;
    // Queued before the run, since the trap asks for its answer inside the lambda below.
    tm.keys(press(platform::char_key('a')));
    const RunOutcome out = tm.run([](const std::vector<std::string>&) {
        SCRINIT();
        platform::machine().memory().setmem(40960);
        // install_error_trap() is given no engine, so the engine goes into the shared state, and
        // does so before the trap is installed.
        State& s = state();
        s.engine = std::make_unique<indexengine::IndexEngine>();
        install_error_trap();
        std::int16_t h = 0, err = 0, unique = 1, keylen = 4;
        s.engine->IDXOPEN(h, err, "OPEN.I01", 0, unique, "", keylen, 0, 6);
        // The keys KEY1 to KEY3 fill the key length of 4 exactly. No close follows, so writing
        // them out is left to the trap.
        for (std::int32_t r = 1; r <= 3; ++r) s.engine->IDXINSERT(h, err, "KEY" + std::to_string(r), r);
        // Raises the disk-full error inside guarded(), which leads to the trap. The queued 'a'
        // then ends the program, so control must not reach the next statement.
        platform::machine().rt().guarded([] { platform::Runtime::raise(61); });
        ADD_FAILURE() << "the trap's end came back";
    });
    tm.machine().rt().clear_trap();
    EXPECT_EQ(out.end, RunOutcome::End::ToDos);
    // Checks the raw bytes of the file and not the engine's view, so keys that stayed in a cache
    // would be missing from the count of 3.
    const auto r = indexengine::check_index_bytes(tm.read_file("OPEN.I01"));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.entries, 3) << "the cached keys reached the file";
}

TEST(ErrorTrap, ANextProgramThatIsNotThereIsAFileNotFound) {
    Archive a;
    prepare(a);
    auto& programs = a.tm.host().programs;
    // The list holds names without extension, so dropping "zobl" makes the chain to zobl.exe fail
    // with error 53.
    programs.erase(std::remove(programs.begin(), programs.end(), "zobl"), programs.end());
    // The key is held back until the message is on the screen, so a finished script also proves
    // that the message appeared.
    a.tm.keys(wait_text(17, 11, "Interner Fehler Nr. : 53"), press(platform::char_key('a')));
    const RunOutcome out = a.run(kQAZP);
    EXPECT_EQ(out.end, RunOutcome::End::ToDos);
    EXPECT_TRUE(a.tm.script().done());
}

}  // namespace
