// make's jobserver on Windows: a named semaphore whose count is the number of
// free tokens. The pipe forms are POSIX's; make on Windows hands down none.
#include "platform/jobserver.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/stop_event.h"

struct plat_jobserver {
    HANDLE semaphore;
};

namespace {

// The Windows layer starts one child at a time and keeps no list of the
// children a caller runs, so a wait for a token cannot also wait for their
// ends: it comes back after this long without a token, for the caller to
// look at its children, and then waits again.
constexpr DWORD CHILD_LOOK_MS = 20;

// A semaphore carries no token bytes; this one stands for each.
constexpr unsigned char SEMAPHORE_TOKEN = '+';

}  // namespace

plat_jobserver* plat_jobserver_open(const plat_jobserver_place* place) {
    if (place->kind != PLAT_JOBSERVER_SEMAPHORE || place->name == nullptr ||
        place->name[0] == '\0') {
        return nullptr;
    }
    HANDLE semaphore = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, place->name);
    if (semaphore == nullptr) return nullptr;
    return new plat_jobserver{semaphore};
}

int plat_jobserver_take(plat_jobserver* server, int wait, unsigned char* token) {
    HANDLE events[] = {server->semaphore, plat_stop_event()};
    DWORD count = events[1] != nullptr ? 2 : 1;
    if (wait && plat_interrupt_pending()) return 0;
    DWORD woken = WaitForMultipleObjects(count, events, FALSE, wait ? CHILD_LOOK_MS : 0);
    if (woken == WAIT_OBJECT_0) {
        *token = SEMAPHORE_TOKEN;
        return 1;
    }
    if (woken == WAIT_TIMEOUT || woken == WAIT_OBJECT_0 + 1) return 0;
    return -1;
}

int plat_jobserver_give(plat_jobserver* server, unsigned char) {
    return ReleaseSemaphore(server->semaphore, 1, nullptr) ? 0 : -1;
}

void plat_jobserver_close(plat_jobserver* server) {
    if (server == nullptr) return;
    CloseHandle(server->semaphore);
    delete server;
}
