// The jobserver on Windows: make's named semaphore, made here as make makes
// it, its count the free tokens.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/jobserver.h"
#include "platform/platform.h"

namespace {

// The free tokens left in the semaphore, taken out.
int drain(HANDLE semaphore) {
    int count = 0;
    while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0) ++count;
    return count;
}

TEST(PlatJobserverWin32, TakesAndGivesBackTheTokensOfANamedSemaphore) {
    std::string name = "velk_test_jobserver_" + std::to_string(GetCurrentProcessId());
    HANDLE make = CreateSemaphoreA(nullptr, 2, 16, name.c_str());
    ASSERT_NE(make, nullptr);
    plat_jobserver_place place = {PLAT_JOBSERVER_SEMAPHORE, -1, -1, name.c_str()};
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);

    unsigned char first = 0, second = 0, none = 0;
    EXPECT_EQ(plat_jobserver_take(server, 0, &first), 1);
    EXPECT_EQ(plat_jobserver_take(server, 0, &second), 1);
    EXPECT_EQ(plat_jobserver_take(server, 0, &none), 0);
    // A wait without a token comes back, for the caller to look at its
    // children.
    EXPECT_EQ(plat_jobserver_take(server, 1, &none), 0);
    EXPECT_EQ(plat_jobserver_give(server, first), 0);
    EXPECT_EQ(plat_jobserver_take(server, 1, &first), 1);
    EXPECT_EQ(plat_jobserver_give(server, first), 0);
    EXPECT_EQ(plat_jobserver_give(server, second), 0);
    plat_jobserver_close(server);
    EXPECT_EQ(drain(make), 2);
    CloseHandle(make);
}

TEST(PlatJobserverWin32, RefusesPlacesThatAreNoJobserver) {
    const plat_jobserver_place places[] = {
        {PLAT_JOBSERVER_SEMAPHORE, -1, -1, "velk_test_no_such_semaphore"},
        {PLAT_JOBSERVER_SEMAPHORE, -1, -1, ""},
        {PLAT_JOBSERVER_PIPE, 3, 4, nullptr},
        {PLAT_JOBSERVER_FIFO, -1, -1, "C:\\fifo"},
    };
    for (const plat_jobserver_place& place : places) {
        EXPECT_EQ(plat_jobserver_open(&place), nullptr) << place.kind;
    }
}

}  // namespace

#endif  // _WIN32
