// Every job of the campaign on a disk that fills up at each of its writes (DOS_DRIVE_FREE at the
// bytes the drive holds as the write begins, and in its middle).
#include <gtest/gtest.h>

#include "campaign.h"

namespace reliability {
namespace {

class FullDisk : public ::testing::TestWithParam<std::string> {};

TEST_P(FullDisk, ShowsTheProgramsMessageAndLeavesSourcesAndReplacedFilesAsTheyWere) {
    full_disk_campaign(job(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Jobs, FullDisk, ::testing::ValuesIn(job_names()), job_test_name);

}  // namespace
}  // namespace reliability
