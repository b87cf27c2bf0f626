// Every job of the campaign killed at random host writes (ARCHIV_KILL_SEED replays a run's
// draws, ARCHIV_KILL_POINTS sets how many points each job gets).
#include <gtest/gtest.h>

#include "campaign.h"

namespace reliability {
namespace {

class Killed : public ::testing::TestWithParam<std::string> {};

TEST_P(Killed, LeavesOldOrNewFilesAndTheNextRunGivesTheFilesOfARunNeverKilled) { kill_campaign(job(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Jobs, Killed, ::testing::ValuesIn(job_names()), job_test_name);

}  // namespace
}  // namespace reliability
