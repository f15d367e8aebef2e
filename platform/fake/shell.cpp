#include "platform/shell.h"

#include "platform/fake/fake_world.h"

namespace platform {

void OpenWithShell(const std::wstring& file, const std::wstring& folder)
{
    fake::TheWorld().shellStarts.push_back({file, folder});
}

}  // namespace platform
