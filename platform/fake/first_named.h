#pragma once

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace platform::fake {

// The fakes' one lookup by name, for what the system names without regard to letter case (files,
// folders, drives, registry keys and values): the first of `items`, each a `name` or a pointer to
// one, that CompareNames takes for `name`; null when none.
template <typename Items>
auto FirstNamed(Items& items, const std::wstring& name) -> decltype(&*items.begin())
{
    const auto named = [&name](const auto& item) {
        if constexpr (requires { item->name; }) {
            return CompareNames(item->name, name) == 0;
        } else {
            return CompareNames(item.name, name) == 0;
        }
    };
    const auto found = std::find_if(items.begin(), items.end(), named);
    return found == items.end() ? nullptr : &*found;
}

}  // namespace platform::fake
