#include "settings_migration/target_key.h"

#include <algorithm>

#include "platform/path_forms.h"
#include "platform/text.h"

namespace settings_migration {

namespace {

using platform::IfMissing;
using platform::LinkAtEnd;

bool NameOrder(const std::wstring& left, const std::wstring& right)
{
    return platform::CompareNames(left, right) < 0;
}

}  // namespace

TargetKey::TargetKey(const std::wstring& path) : path_(platform::WithoutTrailingBackslash(path)) {}

TargetKey::TargetKey(TargetKey& parent, const std::wstring& name) : parent_(&parent), path_(parent.path_ + L"\\" + name)
{
}

void TargetKey::Open()
{
    Reach();
    if (!namesListed_) {
        ListHeldNames();
        namesListed_ = true;
    }
}

void TargetKey::Reach()
{
    if (state_ != State::NotOpened) {
        return;
    }
    if (parent_ == nullptr) {
        OpenBelow(nullptr);
        return;
    }
    // Below a key this run created nothing can be a link, so one call reaches the key whatever lies
    // between, when the registry takes the path whole. Elsewhere each key on the way is opened, and
    // looked at, in turn.
    TargetKey* base = NearestOpenedAncestor();
    const bool oneCall =
        base->state_ == State::Open && base->createdByRun_ &&
        platform::Utf16Length(path_) - platform::Utf16Length(base->path_) - 1 <= platform::kLongestKeyPath;
    if (!oneCall) {
        parent_->Reach();
        base = parent_;
    }
    if (base->state_ != State::Open) {
        state_ = base->state_;  // refused or a link, as the key above it
        return;
    }
    OpenBelow(base);
}

TargetKey* TargetKey::NearestOpenedAncestor()
{
    TargetKey* base = parent_;
    while (base->state_ == State::NotOpened && base->parent_ != nullptr) {
        base = base->parent_;
    }
    return base;
}

void TargetKey::OpenBelow(TargetKey* base)
{
    const bool opened = base == nullptr ? registry_.OpenKey(path_, IfMissing::Create, LinkAtEnd::OpenAsItself)
                                        : registry_.OpenKey(base->registry_, path_.substr(base->path_.size() + 1),
                                                            IfMissing::Create, LinkAtEnd::OpenAsItself);
    if (!opened) {
        state_ = State::Refused;
        return;
    }
    createdByRun_ = registry_.CreatedKey() || (base != nullptr && base->createdByRun_);
    state_ = registry_.CurrentKeyIsLink() ? State::Link : State::Open;
}

void TargetKey::ListHeldNames()
{
    // A key this run created holds only what this run writes into it through this object.
    if (state_ == State::Open && !createdByRun_) {
        heldNames_ = registry_.GetValueNames();
        std::sort(heldNames_.begin(), heldNames_.end(), NameOrder);
    }
}

bool TargetKey::Holds(const std::wstring& name) const
{
    return std::binary_search(heldNames_.begin(), heldNames_.end(), name, NameOrder);
}

void TargetKey::Write(const platform::RegistryValue& value)
{
    if (state_ != State::Open) {
        throw platform::WriteRefused(value.name);
    }
    registry_.WriteValue(value);
}

}  // namespace settings_migration
