#include "platform/shell.h"

#include "platform/fake/fake_world.h"
#include "platform/text.h"

namespace platform {

void OpenWithShell(const std::wstring& file, const std::wstring& folder)
{
    fake::TheWorld().shellStarts.push_back({file, folder, fake::TheWorld().errorMode});
}

bool ShellWouldExpand(const std::wstring& path)
{
    // %NAME% is replaced when NAME, letter case aside, is a variable; otherwise the first % stays as
    // it is and the second may open another name.
    std::size_t open = path.find(L'%');
    while (open != std::wstring::npos) {
        const std::size_t close = path.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            return false;
        }
        const std::wstring name = path.substr(open + 1, close - open - 1);
        for (const auto& [variable, value] : fake::TheWorld().environment) {
            if (!name.empty() && CompareNames(variable, name) == 0) {
                return true;
            }
        }
        open = close;
    }
    return false;
}

}  // namespace platform
