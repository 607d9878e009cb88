/*
 * Checks Fixed4, a signed fixed-point number counted in units of 0.0001. The tests cover parsing
 * text with truncation or half-to-even rounding, refusing text that is not a plain decimal,
 * converting doubles to their shortest text, and printing with fewer decimals. Each table row is
 * run through parse or fromDouble and compared with the expected unit count or text.
 */
#include "platform/core/Fixed4.h"

#include <gtest/gtest.h>

namespace {

TEST(Fixed4, ParsesAnswerAmounts)
{
    // Each row gives the input text, the rounding mode and the expected value in units, so
    // "1234.5" is 1234.5 × 10000 = 12,345,000 units and "-0.0001" is -1.
    struct Case {
        const char *text;
        Fixed4::Rounding rounding;
        // Under HalfEven, "2.00005" lies exactly halfway between 20000 and 20001 units and goes to
        // the even 20000, while "2.00015" goes to 20002. Any digit beyond the half, as in
        // "2.000050001", rounds up to 20001.
        int64_t units;
    } cases[] = {
        {"1234.5", Fixed4::Rounding::Truncate, 12345000},
        {" -0.0001 ", Fixed4::Rounding::Truncate, -1},
        {"1.23456789", Fixed4::Rounding::Truncate, 12345},  // cut
        {"1.23456789", Fixed4::Rounding::HalfEven, 12346},
        {"2.00005", Fixed4::Rounding::HalfEven, 20000},      // half to even
        {"2.00015", Fixed4::Rounding::HalfEven, 20002},
        {"2.000050001", Fixed4::Rounding::HalfEven, 20001}, // above half
        {"-2.00015", Fixed4::Rounding::HalfEven, -20002},
        {".5", Fixed4::Rounding::Truncate, 5000},
        {"7.", Fixed4::Rounding::Truncate, 70000},
    };
    for (const auto &c : cases) {
        // ASSERT_TRUE stops the case before v is dereferenced when parsing gave no value.
        const auto v = Fixed4::parse(QLatin1String(c.text), c.rounding);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->units(), c.units) << c.text;
    }
}

TEST(Fixed4, RefusesWhatIsNotANumber)
{
    // Full-width digits, a thousands separator, an exponent, repeated signs or points, and a
    // magnitude beyond the 64-bit unit count must all yield an empty optional.
    for (const char *t : {"", " ", "abc", "1,000.00", "1e5", "--1", "1.2.3", "99999999999999999999", "１２"})
        EXPECT_FALSE(Fixed4::parse(QString::fromUtf8(t)).has_value()) << t;
    // parseOrZero turns the same refusal into a zero value instead of an empty optional.
    EXPECT_TRUE(Fixed4::parseOrZero(QStringLiteral("x")).isZero());
}

TEST(Fixed4, ShortestFormAndDoubles)
{
    // The expected text has at most four decimals and no trailing zeros: 0.00015 becomes "0.0002",
    // 0.00005 and 1e-5 become "0", and 100.0 becomes "100".
    struct Case {
        double value;
        const char *shortest;
    } cases[] = {
        {100.0, "100"},       {1234.5, "1234.5"},   {0.00005, "0"},      {0.00015, "0.0002"},
        {-12.34567, "-12.3457"}, {1e-5, "0"},       {2.675, "2.675"},    {1000000.1, "1000000.1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fixed4::fromDouble(c.value)->toString(), QLatin1String(c.shortest)) << c.value;
    // Infinity, and values too large for the unit count such as 1e300, give no Fixed4.
    EXPECT_FALSE(Fixed4::fromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(Fixed4::fromDouble(1e300).has_value());
    EXPECT_EQ(Fixed4::fromUnits(12345).toFixed(2), QStringLiteral("1.23"));
    // 12250 units is exactly 1.225, and toFixed(2) is expected to give the even neighbour 1.22.
    EXPECT_EQ(Fixed4::fromUnits(12250).toFixed(2), QStringLiteral("1.22"));
    // One unit subtracted from 1 leaves exactly 9999 units, printed as "0.9999".
    EXPECT_EQ((Fixed4::fromInt(1) - Fixed4::fromUnits(1)).toString(), QStringLiteral("0.9999"));
}

} // namespace
