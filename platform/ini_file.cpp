/*
 * Forwards an INI file's reads and writes to the profile functions, turning a refused write into
 * an exception.
 */
#include "platform/ini_file.h"

#include "platform/exception.h"

namespace platform {

TIniFile::~TIniFile()
{
    // Runs even when nothing was written; the outcome can't reach the owner.
    FlushIniFile(fileName_);
}

std::wstring TIniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& fallback) const
{
    return ReadIniString(fileName_, section, key, fallback);
}

void TIniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    if (!WriteIniString(fileName_, section, key, value)) {
        throw EIniFileException(FillIn(L"Impossible d'écrire dans %s", fileName_));
    }
}

}  // namespace platform
