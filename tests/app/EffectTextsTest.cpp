// The effect window's value texts and record words, without the window.

#include "windows/routing/EffectTexts.h"

#include <gtest/gtest.h>

namespace {

// The expected texts fit (position + 1) squared in tenths of a millisecond, with the rest cut off,
// not rounded: position 3 gives 1.6 and reads "1 ms", 92 gives 864.9 and reads "864 ms". Tenths
// show below 1 ms, and from position 99, which gives 1000 ms, the text turns to seconds.
TEST(EffectTexts, ReverbTimeReadsInTenthsMillisecondsAndSeconds) {
    const struct {
        int position;
        const char* text;
    } cases[] = {{0, "0.1 ms"}, {1, "0.4 ms"}, {2, "0.9 ms"}, {3, "1 ms"},     {31, "102 ms"},
                 {92, "864 ms"}, {98, "980 ms"}, {99, "1.00 s"}, {150, "2.28 s"}, {199, "4.00 s"}};
    for (const auto& c : cases) EXPECT_EQ(effect::ReverbTimeText(c.position), c.text) << c.position;
}

TEST(EffectTexts, ValueTextsOfTheSliders) {
    EXPECT_EQ(effect::FormatValue(effect::ValueText::Plain, 70), "70");
    EXPECT_EQ(effect::FormatValue(effect::ValueText::Milliseconds, 200), "200 ms");
    EXPECT_EQ(effect::FormatValue(effect::ValueText::Milliseconds, 0), "0 ms");
    EXPECT_EQ(effect::FormatValue(effect::ValueText::ReverbTime, 139), "1.96 s");
}

TEST(EffectTexts, RecordWordsKeepTheRecordOrder) {
    const EchoParams echo{10, 200, 60, 70};
    EXPECT_EQ(effect::WordsOf(echo), (effect::Words{10, 200, 60, 70}));
    // Four different words, so a field filled from the wrong place reads a wrong number.
    const EchoParams back = effect::EchoOf({1, 2, 3, 4});
    EXPECT_EQ(back.Predelay, 1);
    EXPECT_EQ(back.Gain, 4);
    const ReverbParams reverb{50, 32, 139, 15};
    EXPECT_EQ(effect::WordsOf(reverb), (effect::Words{50, 32, 139, 15}));
    EXPECT_EQ(effect::ReverbOf({5, 6, 7, 8}).Time, 7);
}

} // namespace
