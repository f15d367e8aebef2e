/*
 * Runs the text helpers over small tables and single calls, comparing whole strings, so a wrong
 * length or letter case fails as well.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(TextTest, ReplacesEveryOccurrenceLeftToRightWithoutOverlaps)
{
    struct Case {
        std::wstring text, from, to, expected;
    };
    // In "aaa" the first two letters become "aaa" and the search resumes after them, leaving one
    // "a" to add: "aaaa". Searching the inserted text again would keep finding "aa".
    const Case cases[] = {
        {L"C:\\Mes descriptifs 2021\\notes2021.txt", L"2021", L"2022", L"C:\\Mes descriptifs 2022\\notes2022.txt"},
        {L"aaaa", L"aa", L"b", L"bb"},
        {L"aaa", L"aa", L"aaa", L"aaaa"},
        {L"20212021", L"2021", L"2022", L"20222022"},
        {L"Mes Descriptifs", L"descriptifs", L"x", L"Mes Descriptifs"},
        {L"", L"2021", L"2022", L""},
        {L"rien", L"2021", L"2022", L"rien"},
        {L"202", L"2021", L"2022", L"202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceStr(c.text, c.from, c.to), c.expected);
    }
}

TEST(TextTest, FillsTheMessagesPlaceholder)
{
    EXPECT_EQ(FillIn(L"Impossible d'écrire dans %s", L"E:\\Fambrelune.ini"),
              L"Impossible d'écrire dans E:\\Fambrelune.ini");
    // The inserted text holds a "%s" of its own, which must come out untouched.
    EXPECT_EQ(FillIn(L"pour '%s'", L"100%s"), L"pour '100%s'");
}

TEST(TextTest, WritesNumbersInDecimalDigits)
{
    EXPECT_EQ(Decimal(0), L"0");
    EXPECT_EQ(Decimal(7), L"7");
    EXPECT_EQ(Decimal(10), L"10");
    EXPECT_EQ(Decimal(1000), L"1000");
    // The largest 32-bit value, which a signed conversion would turn negative.
    EXPECT_EQ(Decimal(4294967295u), L"4294967295");
}

TEST(TextTest, WritesNumbersInSixteenHexadecimalDigits)
{
    // Zeros pad to the full width, and the letters are capitals.
    EXPECT_EQ(Hexadecimal(0), L"0000000000000000");
    EXPECT_EQ(Hexadecimal(0x1A2B), L"0000000000001A2B");
    EXPECT_EQ(Hexadecimal(0xFEDCBA9876543210u), L"FEDCBA9876543210");
}

}  // namespace
}  // namespace platform
