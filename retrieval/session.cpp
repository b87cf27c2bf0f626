/*
 * Fetches the one Session that the platform machine keeps per run.
 */
#include "retrieval/session.h"

#include "platform/machine.h"

namespace retrieval {

Session& session() { return platform::machine().run_state<Session>(); }

}  // namespace retrieval
