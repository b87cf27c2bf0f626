/*
 * Exercises the lookup of DOS program names among the files of one folder, and the choice of that
 * folder. The fixture builds a fresh temporary folder of stub programs for each of its tests and
 * deletes it afterwards; the last two tests use no fixture and check the folder setting and the
 * reduction of names directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/terminal/program_host.h"

using namespace platform;
using namespace platform::terminal;
namespace fs = std::filesystem;

namespace {
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("archiv-programs-" + std::to_string(rd()));
        fs::create_directory(dir_);
        program("zobl");
        program("qazp");
        program("Mirk.EXE");
        // Both files match Tesk.EXE once case and extension are ignored, which sets up a tie for
        // the lookup to break.
        program("tesk");
        program("tesk.exe");
        std::ofstream(dir_ / "gorv") << "not executable";
        fs::create_directory(dir_ / "wum");
        // The directory gets execute permission, so permissions alone cannot rule it out and its
        // file type has to.
        fs::permissions(dir_ / "wum", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void program(const std::string& name) {
        std::ofstream(dir_ / name) << "#!/bin/sh\n";
        fs::permissions(dir_ / name, fs::perms::owner_all);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};
}  // namespace

TEST_F(ProgramFolder, NamesAreFoundWithoutRegardToCaseAndExtension) {
    FolderProgramHost host(dir_.string());
    const std::pair<const char*, std::string> found[] = {
        {"Zobl.EXE", "zobl"}, {"zobl.exe", "zobl"}, {"ZOBL", "zobl"}, {"QAZP.exe", "qazp"},
        {"Mirk.EXE", "Mirk.EXE"}, {"mirk", "Mirk.EXE"},
        {"Tesk.EXE", "tesk"},  // the file named exactly as the program wins
        {"C:\\BIN\\zobl.exe", "zobl"},
    };
    for (const auto& [name, file] : found) {
        const auto p = host.find_program(name);
        // A miss must end the test here, since dereferencing an empty optional is undefined.
        ASSERT_TRUE(p.has_value()) << name;
        EXPECT_EQ(*p, at(file)) << name;
    }
}

TEST_F(ProgramFolder, MissingNonExecutableAndDirectoriesAreNotPrograms) {
    FolderProgramHost host(dir_.string());
    // "zob" is only the start of zobl, so a prefix must not match; "" and ".EXE" leave no base
    // name at all.
    for (const char* name : {"ZELB.EXE", "Gorv.EXE", "WUM.EXE", "", ".EXE", "..", "zob"})
        EXPECT_FALSE(host.find_program(name).has_value()) << name;
    FolderProgramHost nowhere((dir_ / "missing").string());
    EXPECT_FALSE(nowhere.find_program("zobl").has_value());
}

TEST_F(ProgramFolder, ARelativeFolderGivesPathsThatStayRightWhenTheDirectoryChanges) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_.parent_path());
    FolderProgramHost host(dir_.filename().string());
    // Going back before the lookup means the folder must have been made absolute when the host was
    // constructed, or the path would not equal at("zobl").
    fs::current_path(before);
    const auto p = host.find_program("Zobl.EXE");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, at("zobl"));
}

TEST(ProgramHost, TheFolderIsTheSettingElseTheRunningProgramsFolder) {
    Settings s;
    s.set("DOS_PROGRAMS", "/opt/archiv/bin");
    EXPECT_EQ(FolderProgramHost::folder_from(s), "/opt/archiv/bin");
    // On Linux this link points at the running executable, here the test binary itself.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(FolderProgramHost::folder_from(Settings{}), self.parent_path().string());
}

TEST(ProgramHost, BaseNames) {
    EXPECT_EQ(program_base_name("Zobl.EXE"), "zobl");
    EXPECT_EQ(program_base_name("C:\\ARCHIV\\QAZP.exe"), "qazp");
    EXPECT_EQ(program_base_name("A:ZELB.EXE"), "zelb");
    // Blanks padding the name before the dot are dropped.
    EXPECT_EQ(program_base_name("ZELB    .EXE"), "zelb");
    EXPECT_EQ(program_base_name(".exe"), "");
}
