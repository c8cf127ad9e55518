// The jobserver's part of the run state (engine_state::jobserver), apart
// from the module's operations (jobserver.h).
#pragma once

#include <vector>

struct plat_jobserver;

// The module's part of the run state (engine_state::jobserver): the
// connection and the tokens taken, as read (each goes back as the byte it
// was).
struct jobserver_client {
    plat_jobserver* server = nullptr;
    std::vector<unsigned char> held;
};
