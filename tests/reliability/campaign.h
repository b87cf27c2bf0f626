// The reliability campaign over the system's programs: a table of jobs (a whole program run on a
// small archive, and what each file it touches must be afterwards) and the harness that runs
// every job killed at random host writes, on a disk that fills up at each of its writes, and
// beside another process.
//
// A job is a few lines of the table (jobs.cpp): the files before it, the run with its keys, the
// host files whose writes are its own, and a rule for each file it reads or writes:
// - Source: read only, byte for byte unchanged.
// - Replaced: written whole beside it and put in its place (or appended under an append note,
//   which the next program settles): after a kill the old file or the new one, byte for byte;
//   on a full disk the old one (or the new one, when it is put in place in a step of its own
//   before the disk fills).
// - Records: a data file written in place: whole records, each one of the old file's or the new
//   one's, none twice, the last one an end record.
// - Lines: a text appended to in place: its old text, or its old text up to its end (the bytes
//   26 it ended in dropped) followed by whole lines of the new one; on a full disk the same.
// - Index: an index file written in place: one that the index checker calls sound holds the old
//   keys or the new ones; after the next run every file of the index is sound with the keys of a
//   run never killed.
// After a kill the next run (the job again, unless the files are already as a clean run leaves
// them, or the job's own next run) must leave every file as a clean run does, and no temporary
// file or append note anywhere on the drive.
//
// Adding a job: a function in jobs.cpp that fills a Job (its set-up, its run and the run on a
// full disk with the keys of roads.h, `counts` naming its files, its rules), and one line in
// table(); each job then is a test of the kill campaign and one of the full-disk campaign.
//
// Kill points: each job draws ARCHIV_KILL_POINTS points (6 unless set) from a clean run's count
// of its writes; the seed is printed and ARCHIV_KILL_SEED=<seed> draws the same points again.
// With at least twice as many points as the job has writes, every write is tried, before it and
// in its middle (ARCHIV_KILL_POINTS=1000 tries every write of every job).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace reliability {

using platform::testing::TestMachine;

// The folders and files of the machine's disks: those of drive C by their paths below the drive's
// folder ("ARCHIV/DEMO.100"), those of another drive's first disk after its letter ("A:NEW.100"),
// and those of the disk the k-th change of its medium put in after the letter and k ("A.1:NEW.100").
struct Tree {
    std::set<std::string> folders;
    std::map<std::string, std::string> files;
    const std::string* file(const std::string& path) const;  // nullptr when missing
    friend bool operator==(const Tree&, const Tree&) = default;
};
Tree tree_of(const TestMachine& tm);
// Files whose names begin with "~" (the programs' temporary files and append notes).
std::vector<std::string> leftovers(const Tree& t);
// The paths below `folder` ("ARCHIV/") of files that differ between the trees, are missing in
// one of them or in the other.
std::vector<std::string> changed(const Tree& a, const Tree& b, std::string_view folder);

enum class Kind { Source, Replaced, Records, Lines, Index };
struct Rule {
    std::string path;  // below drive C, as the host names it ("ARCHIV/NEW.100")
    Kind kind;
    std::size_t reclen = 0;  // Records; Lines: the length of a line
    // Replaced in a step of its own apart from the job's other writes (a table saved before it is
    // run, a file copied after them): on a full disk the old file or the new one.
    bool own_step = false;
    // Records: one part of a target that goes on from disk to disk (the job's rules so marked): a
    // record of any part may stand in it, and none stands twice in all the parts.
    bool part_on_disks = false;
    // Replaced: a text that the job, stopped by a full disk, puts in place with the lines it
    // wrote (a conversion interrupted): on a full disk the old file, or the new one cut after a
    // whole line of this length.
    std::size_t kept_lines = 0;
    // Replaced: written anew by the job's next run (the hand-off of a rebuild from record 1), so
    // held to its rule after a kill only.
    bool next_writes = false;
};

struct Job {
    std::string name;
    std::map<std::string, std::string> settings;  // of the machine it runs on
    // Its drives besides C, and the disks a change of a drive's medium brings (TestMachine::Options).
    std::vector<char> extra_drives;
    std::map<char, std::vector<std::int64_t>> media;
    // The drive that the full-disk campaign fills (DOS_DRIVE_FREE for it replaces the job's own).
    char full_drive = 'C';
    // The files before the run, on an empty drive C.
    std::function<void(TestMachine&)> set_up;
    // The whole run, keys and programs; true when it ended as it should.
    std::function<bool(TestMachine&)> run;
    // The host files whose writes are the job's own (kill points, full-disk points).
    std::function<bool(const std::string& host_path)> counts;
    std::vector<Rule> rules;
    // Optional: the run up to the job's first write, for files the run makes on its way (a result
    // file): what they are then is their old state.
    std::function<bool(TestMachine&)> lead_in;
    // Optional: the next run after a kill, always made (an index rebuilt from record 1); without
    // it the run itself, when the files are not already as a clean run leaves them.
    std::function<bool(TestMachine&)> next;
    // The run on a disk that fills up during the job; true when the program showed its own
    // message and ended as it should.
    std::function<bool(TestMachine&)> on_full_disk;
};

// Every job of the table.
const std::vector<Job>& jobs();
const Job& job(std::string_view name);
// The names, and each as a test name (letters and digits).
std::vector<std::string> job_names();
std::string job_test_name(const ::testing::TestParamInfo<std::string>& info);

// A machine for a job (its settings and `more`), with the tree planted on its drive C.
std::unique_ptr<TestMachine> machine_for(const Job& j, const Tree* planted,
                                         const std::map<std::string, std::string>& more = {});

// The campaigns; each reports through GoogleTest.
void kill_campaign(const Job& j);
void full_disk_campaign(const Job& j);

}  // namespace reliability
