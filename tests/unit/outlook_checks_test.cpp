/*
 * Table-driven checks of two validators: is_hex_id takes ASCII hex digits of either case up to an
 * inclusive length limit, and is_iso_datetime_text takes one to forty characters from the alphabet
 * of an instant.
 */
#include <gtest/gtest.h>

#include <string>

#include "outlook/checks.h"

namespace orvalis {
namespace {

using outlook::is_hex_id;
using outlook::is_iso_datetime_text;

TEST(OutlookChecksTest, HexIdTakesDigitsOfEitherCaseUpToItsMaximum) {
    struct Case {
        std::string text;
        std::size_t max;
        bool passes;
    };
    // The limit is inclusive and empty text passes; one character past it, separators, prefixes,
    // spaces, quotes or non-ASCII digits fail.
    const Case cases[] = {
        {"", 1024, true},
        {"0123456789abcdefABCDEF", 1024, true},
        {std::string(1024, 'F'), 1024, true},
        {std::string(1025, '0'), 1024, false},
        {std::string(4096, 'a'), 4096, true},
        {std::string(4097, 'a'), 4096, false},
        {"00AB-CD01", 1024, false},
        {"0x1F", 1024, false},
        {"1g", 1024, false},
        {" 1A", 1024, false},
        {"1A'", 1024, false},
        {"\xD9\xA1", 1024, false},  // ARABIC-INDIC DIGIT ONE
    };
    // Only 40 characters are printed, which keeps the messages for the long rows short.
    for (const auto& c : cases) EXPECT_EQ(is_hex_id(c.text, c.max), c.passes) << c.text.substr(0, 40) << " / " << c.max;
}

TEST(OutlookChecksTest, DateTimeTextTakesOneToFortyCharactersOfTheInstantAlphabet) {
    // Here empty text fails, and only an uppercase T and Z pass.
    const std::pair<std::string, bool> cases[] = {
        {"2026-03-14T09:30:00.000Z", true},
        {"2026-03-14T09:30:00+01:00", true},
        {"2026-03-14T09:30:00.000-05:30", true},
        {std::string(40, '1'), true},
        {"", false},
        {std::string(41, '1'), false},
        {"2026-03-14 09:30:00.000Z", false},
        {"2026-03-14t09:30:00.000Z", false},
        {"2026-03-14T09:30:00.000z", false},
        {"2026-03-14T09:30:00.000Z'", false},
        {"2026-03-14T09:30:00,000Z", false},
        {"\xEF\xBC\x92" "026-03-14T09:30Z", false},  // FULLWIDTH DIGIT TWO
    };
    for (const auto& [text, passes] : cases) EXPECT_EQ(is_iso_datetime_text(text), passes) << text;
}

}  // namespace
}  // namespace orvalis
