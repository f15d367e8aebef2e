#pragma once

// Which refusals of a listing call a slower call is worth trying after, by the system's error code:
// shared by the Win32 listing and its fake, so that the unit tests run the rule the programs do.

#include <cstdint>

#include "platform/folder_listing.h"

namespace platform {

// The system's error codes a listing tells apart.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorFilenameTooLong = 206;
inline constexpr std::uint32_t kErrorNotADirectory = 267;

inline ListingFailure ListingFailureOf(std::uint32_t error)
{
    switch (error) {
        case kErrorFileNotFound:
        case kErrorPathNotFound:
        case kErrorNotADirectory:
            return ListingFailure::NoSuchFolder;
        case kErrorAccessDenied:
            return ListingFailure::Refused;
        case kErrorFilenameTooLong:
            return ListingFailure::TooLong;
        default:
            return ListingFailure::Other;
    }
}

// The fast plain listing (no short names, large batches) came with Windows 7, and the code Vista
// refuses it with is promised nowhere: only a folder missing or refused would fail the plain call too.
inline bool WorthListingPlainly(std::uint32_t fastListingError)
{
    const ListingFailure failure = ListingFailureOf(fastListingError);
    return failure != ListingFailure::NoSuchFolder && failure != ListingFailure::Refused;
}

// The listings with ids are refused with several codes (87, 124, 50, 1) before Windows 8 and by some
// file systems; any failure of the first fetch but the end of the entries is one.
inline bool WorthListingWithoutThoseIds(std::uint32_t firstFetchError)
{
    return firstFetchError != kErrorNoMoreFiles;
}

}  // namespace platform
