// The factor DEMOS_TEST_TIME_SCALE puts on every deadline of the harness and
// the window tests, read once per process: each row runs in a child of its own.
#include "deadline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
struct ScaleCase {
    const char* name;
    const char* value;  // DEMOS_TEST_TIME_SCALE, null when unset
    int scaledSecond;   // what 1000 ms become; -1 when the value is refused
};

class TimeScale : public testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(TimeScale, LengthensEveryDeadlineOrRefusesTheValue) {
    const ScaleCase& row = GetParam();
    const auto run = [&row] {
        if (row.value) {
            setenv(kTimeScaleVariable, row.value, 1);
        } else {
            unsetenv(kTimeScaleVariable);
        }
        std::exit(scaledMs(1000) == row.scaledSecond ? 0 : 1);
    };
    if (row.scaledSecond < 0) {
        EXPECT_EXIT(run(), testing::ExitedWithCode(2),
                    std::string("^DEMOS_TEST_TIME_SCALE must be a number from 1 to 100, not \"") + row.value + "\"\n$");
    } else {
        EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, TimeScale,
                         testing::Values(ScaleCase{"Unset", nullptr, 1000}, ScaleCase{"Empty", "", 1000},
                                         ScaleCase{"Three", "3", 3000}, ScaleCase{"OneAndAHalf", "1.5", 1500},
                                         ScaleCase{"Word", "slow", -1}, ScaleCase{"TrailingText", "2x", -1},
                                         ScaleCase{"BelowOne", "0.5", -1}, ScaleCase{"Zero", "0", -1},
                                         ScaleCase{"AboveTheLargest", "1000", -1}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });
}  // namespace
