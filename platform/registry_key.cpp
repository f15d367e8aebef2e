/*
 * Keeps each handle with one owner: a move nulls the source's handle.
 */
#include "platform/registry_key.h"

#include <utility>

namespace platform {

RegistryKey::~RegistryKey()
{
    Close();
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : native_(std::exchange(other.native_, nullptr)), wasCreated_(other.wasCreated_)
{
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    // The key held so far must go first, or overwriting `native_` would lose its handle.
    Close();
    native_ = std::exchange(other.native_, nullptr);
    wasCreated_ = other.wasCreated_;
    return *this;
}

}  // namespace platform
