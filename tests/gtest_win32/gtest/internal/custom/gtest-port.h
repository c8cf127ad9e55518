// GoogleTest's port header includes this file for what the platform
// supplies itself; this one takes the place of the empty default in the
// Windows cross build.
//
// MinGW's GCC with the win32 thread model has no std::mutex or
// std::condition_variable, of which GoogleTest's own Notification (a
// one-shot signal between its threads) is made; a Notification made of a
// Windows event stands in. The declaration keeps <windows.h> out of the
// tests, which include this header through gtest.h.
#pragma once

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
   public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

   private:
    void* event_;  // a manual-reset event, set once notified
};

}  // namespace internal
}  // namespace testing

#endif
