/*
 * Fetches the one State that the platform machine keeps per run.
 */
#include "retrieval/state.h"

#include "platform/machine.h"

namespace retrieval {

State& state() { return platform::machine().run_state<State>(); }

}  // namespace retrieval
