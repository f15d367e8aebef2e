#pragma once

// Googletest's own port header lets a build bring its pieces. With the win32 thread model there is
// no std::mutex, which its Notification waits with, so this one waits on a Windows event.

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;
};

}  // namespace testing::internal
