#include "settings_migration/copy_value.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"
#include "settings_migration/editions.h"

namespace settings_migration {

namespace {

using platform::TRegistry;

// A plain string naming a file in the previous edition's document folder is pointed at the current
// edition's, and carried only when the document is there, copied if need be.
void CopyString(const std::wstring& name, const std::wstring& text, TRegistry& target, const std::wstring& previousYear)
{
    if (text.find(L"Mes descriptifs " + previousYear) == std::wstring::npos) {
        target.WriteString(name, text);
        return;
    }
    const std::wstring newText = platform::ReplaceStr(text, previousYear, kCurrentEditionYear);
    if (!platform::FileExists(newText) && platform::FileExists(text)) {
        platform::CopyFileNoReplace(text, newText);
    }
    if (platform::FileExists(newText)) {
        target.WriteString(name, newText);
    }
}

bool NameOrder(const std::wstring& left, const std::wstring& right)
{
    return platform::CompareNames(left, right) < 0;
}

}  // namespace

ExcludedNames::ExcludedNames()
{
    for (const std::wstring_view entry : kExcludedNameTable) {
        entries_.push_back(platform::ToAnsiCodePage(std::wstring(entry)));
    }
}

bool ExcludedNames::Contain(const std::wstring& matchPath) const
{
    // Both texts go through the ANSI code page, and letter case counts: of all the name comparisons
    // here, this one alone isn't blind to it.
    const std::string path = platform::ToAnsiCodePage(matchPath);
    for (const std::string& entry : entries_) {
        if (path.find(entry) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TargetKey::TargetKey(const std::wstring& path) : path_(path)
{
    if (path_.ends_with(L'\\')) {
        path_.pop_back();
    }
}

TargetKey::TargetKey(TargetKey& parent, const std::wstring& name) : parent_(&parent), path_(parent.path_ + L"\\" + name)
{
}

void TargetKey::Open()
{
    if (state_ != State::NotOpened) {
        return;
    }
    if (parent_ == nullptr) {
        OpenBelow(nullptr);
        return;
    }
    // Below a key this run created, one call reaches the key whatever lies between, since nothing
    // there can be a link. Elsewhere each key on the way is opened, and looked at, in turn.
    TargetKey* base = parent_;
    while (base->state_ == State::NotOpened && base->parent_ != nullptr) {
        base = base->parent_;
    }
    if (base->state_ != State::Open || !base->createdByRun_) {
        parent_->Open();
        base = parent_;
    }
    if (base->state_ != State::Open) {
        state_ = base->state_;
        return;
    }
    OpenBelow(base);
}

void TargetKey::OpenBelow(TargetKey* base)
{
    const bool opened = base == nullptr
                            ? registry_.CreateKeyAsItself(path_)
                            : registry_.CreateKeyAsItself(base->registry_, path_.substr(base->path_.size() + 1));
    if (!opened) {
        state_ = State::Refused;
        return;
    }
    createdByRun_ = registry_.CreatedKey() || (base != nullptr && base->createdByRun_);
    state_ = !createdByRun_ && registry_.CurrentKeyIsLink() ? State::Link : State::Open;
}

bool TargetKey::IsLinkOrBelowOne()
{
    Open();
    return state_ == State::Link;
}

bool TargetKey::Holds(const std::wstring& name)
{
    Open();
    if (state_ == State::Open && !namesListed_) {
        // A key this run created holds only what this run writes into it through this object.
        if (!createdByRun_) {
            heldNames_ = registry_.GetValueNames();
            std::sort(heldNames_.begin(), heldNames_.end(), NameOrder);
        }
        namesListed_ = true;
    }
    return std::binary_search(heldNames_.begin(), heldNames_.end(), name, NameOrder);
}

void CopyValue(const platform::RegistryValue& value, const std::wstring& sourcePath, TargetKey& target,
               const MigrationRun& run)
{
    if (run.excludedNames.Contain(sourcePath + L"\\" + value.name)) {
        return;
    }
    // A registry link leads out of the current edition's tree: the run goes on without that key.
    if (target.IsLinkOrBelowOne() || target.Holds(value.name)) {
        return;
    }
    switch (value.Kind()) {
        case platform::rdString:
            CopyString(value.name, value.Text(), target.Registry(), run.previousEditionYear);
            break;
        case platform::rdExpandString:
            target.Registry().WriteExpandString(value.name, value.Text());
            break;
        case platform::rdInteger:
            target.Registry().WriteInteger(value.name, value.Integer());
            break;
        case platform::rdBinary:
        case platform::rdUnknown:
            break;
    }
}

}  // namespace settings_migration
