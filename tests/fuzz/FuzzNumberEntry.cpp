// Typed text in every kind of number field and in the band table's fields.
//
// Input: a byte that picks the field, then the text (any bytes).
// Rules: every value a field accepts lies in that field's range (and on its
// grid where it has one); the same text reads the same on a desktop that
// writes decimal commas.

#include "tests/fuzz/FuzzCheck.h"

#include "controls/BandTableText.h"
#include "values/NumberEntry.h"

#include <array>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <optional>
#include <string>

namespace {

constexpr double kTableNumbers[] = {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 20.0};
// Time holders of the gate and compressor windows.
constexpr std::array<std::array<int, 2>, 3> kHolders{{{0, 99}, {1, 999}, {9, 4999}}};

// The value a field stores for the text, checked against its range; NaN for
// a refused text so that two runs compare equal.
double Read(int field, const std::string& text)
{
    using namespace numentry;
    const auto in = [](auto v, double low, double high) {
        FUZZ_CHECK(double(v) >= low && double(v) <= high);
        return double(v);
    };
    const double refused = std::nan("");
    switch (field) {
    case 0: { auto v = EqFrequencyIndex(text); return v ? in(*v, 0, 300) : refused; }
    case 1: {
        auto v = EqGainDb(text);
        if (!v) return refused;
        FUZZ_CHECK(std::isfinite(*v));
        return in(*v, -12, 12);
    }
    case 2: { auto v = EqQCode(text); return v ? in(*v, 0, 100) : refused; }
    case 3: { auto v = CrosspointPosition(text); return v ? in(*v, -280, 0) : refused; }
    case 4: { auto v = InputGainPosition(text); return v ? in(*v, -280, 120) : refused; }
    case 5: {
        auto v = ThresholdDb(text);
        if (!v) return refused;
        // What the window stores is the position of the value.
        in(HalfDbPosition(*v), -180, 40);
        return in(*v, -90, 20);
    }
    case 6: case 7: case 8: {
        const auto& h = kHolders[std::size_t(field - 6)];
        auto v = TimeMilliseconds(text, h[0], h[1]);
        return v ? in(*v, h[0] + 1, h[1] + 1) : refused;
    }
    case 9: case 10: case 11: {
        const DelayUnit unit = field == 9 ? DelayUnit::Milliseconds : field == 10 ? DelayUnit::Metres : DelayUnit::Feet;
        const double top = field == 9 ? 680 : field == 10 ? 233.580 : 766.329;
        auto v = DelayValue(text, unit);
        if (!v) return refused;
        FUZZ_CHECK(std::isfinite(*v));
        in(DelaySamples(*v, unit), 0, 32640);
        return in(*v, 0, top);
    }
    case 12: {
        auto v = RatioValue(text);
        if (!v) return refused;
        in(RatioIndex(*v, kTableNumbers), 0, std::size(kTableNumbers));
        return *v;
    }
    case 13: { auto v = bandtext::ParseTypedFrequency(text); return v ? in(*v, 0, 300) : refused; }
    case 14: { auto v = bandtext::ParseTypedQ(text, true); return v ? in(*v, 0, 100) : refused; }
    case 15: { auto v = bandtext::ParseTypedQ(text, false); return v ? in(*v, 0, 100) : refused; }
    case 16: { auto v = bandtext::ParseTypedGain(text); return v ? in(*v, -120, 120) : refused; }
    case 17: { auto v = bandtext::ParseTypedHalfGain(text, true); return v ? in(*v, -24, 24) : refused; }
    case 18: { auto v = bandtext::ParseTypedHalfGain(text, false); return v ? in(*v, -24, 24) : refused; }
    default: {
        // The readers alone: a strict or whole reading is also a leading one.
        const double lead = LeadingNumber(text);
        if (auto s = StrictNumber(text)) {
            if (std::isfinite(*s)) FUZZ_CHECK(*s == lead);
        }
        if (auto w = WholeNumber(text)) FUZZ_CHECK(double(*w) == lead);
        return lead;
    }
    }
}

locale_t CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (locale_t loc = newlocale(LC_ALL_MASK, name, nullptr))
            return loc;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const locale_t comma = CommaLocale();
    fuzz::Input in(data, size);
    const int field = in.Byte() % 20;
    const auto rest = in.Rest();
    const std::string text(rest.begin(), rest.end());

    const double plain = Read(field, text);
    if (comma) {
        const locale_t before = uselocale(comma);
        const double local = Read(field, text);
        uselocale(before);
        FUZZ_CHECK((std::isnan(plain) && std::isnan(local)) || plain == local);
    }
    return 0;
}
