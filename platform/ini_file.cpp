#include "platform/ini_file.h"

#include "platform/exception.h"
#include "platform/profile.h"

namespace platform {

TIniFile::~TIniFile()
{
    profile::Flush(fileName_);
}

std::wstring TIniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& fallback) const
{
    return profile::Read(fileName_, section, key, fallback);
}

void TIniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    if (!profile::Write(fileName_, section, key, value)) {
        throw EIniFileException(FillIn(L"Impossible d'écrire dans %s", fileName_));
    }
}

}  // namespace platform
