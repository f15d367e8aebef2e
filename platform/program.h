#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Full path of the running program's own executable, as the system reports it.
std::wstring OwnProgramPath();

// While one lives, a drive that fails (a card reader or CD drive emptied, a link to one) fails the
// call that met it instead of raising the system's own "no disk in the drive" box, which the user
// would have to answer. The mode before it comes back when it ends: a program started after that
// inherits the mode, and must get the one it would have had.
class NoSystemErrorBoxes {
public:
    NoSystemErrorBoxes();
    ~NoSystemErrorBoxes();
    NoSystemErrorBoxes(const NoSystemErrorBoxes&) = delete;
    NoSystemErrorBoxes& operator=(const NoSystemErrorBoxes&) = delete;

    // The system's SEM_FAILCRITICALERRORS.
    static constexpr std::uint32_t kFailCriticalErrors = 0x1;

private:
    std::uint32_t previousMode_;
};

}  // namespace platform
