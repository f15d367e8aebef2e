/*
 * Records each box in the shared fake world, so the call returns at once.
 */
#include "platform/error_box.h"

#include "platform/fake/fake_world.h"

namespace platform {

void ShowErrorBox(const std::wstring& caption, const std::wstring& text)
{
    fake::TheWorld().errorBoxes.push_back({caption, text});
}

}  // namespace platform
