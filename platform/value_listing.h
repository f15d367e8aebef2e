#pragma once

// The listing of a key's values with their data as the registry gives it, one call per value, shared
// by the Win32 key and its fake so that the unit tests run the very loop the programs do.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/registry.h"

namespace platform {

// Value names reach 16,383 characters; the terminating NUL comes on top.
inline constexpr std::size_t kLongestValueName = 16384;

enum class ListingStatus { Listed, MoreData, Failed };

// Lists `count` values into buffers sized from what the key held when it was measured. The listing
// call reads the value at an index into the name and data buffers, and sets the name's length, the
// type and the data's size; as the system's, it answers MoreData to a buffer too small, and success
// with the size alone when it has no data buffer (an empty one). A value that grew since the key was
// measured, either way, is read again in a buffer large enough.
template <typename ListOne>
std::vector<RegistryValue> ListValues(std::uint32_t count, std::uint32_t longestName, std::uint32_t largestData,
                                      ListOne listOne)
{
    std::vector<RegistryValue> values;
    values.reserve(count);
    std::vector<wchar_t> name(longestName + 1);
    std::vector<std::byte> data(largestData);
    for (std::uint32_t index = 0; index < count;) {
        auto nameLength = static_cast<std::uint32_t>(name.size());
        auto size = static_cast<std::uint32_t>(data.size());
        std::uint32_t type = 0;
        const ListingStatus status = listOne(index, name.data(), nameLength, type, data.data(), size);
        const bool dataGrew = size > data.size();
        if ((status == ListingStatus::MoreData && (dataGrew || name.size() < kLongestValueName)) ||
            (status == ListingStatus::Listed && dataGrew)) {
            name.resize(std::max(name.size(), kLongestValueName));
            data.resize(std::max<std::size_t>(size, data.size()));
            continue;
        }
        if (status != ListingStatus::Listed) {
            break;
        }
        values.push_back({std::wstring(name.data(), nameLength), type, {data.data(), data.data() + size}});
        ++index;
    }
    return values;
}

}  // namespace platform
