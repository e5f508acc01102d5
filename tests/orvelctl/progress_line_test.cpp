// SPDX-License-Identifier: MIT
#include "progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvel::ctl {
namespace {

using namespace std::chrono_literals;

// The tests drive a ProgressLine with a clock moved by hand and compare the exact bytes it wrote.
// The fixture holds the stream and the time, which the line reads through a lambda, so a test
// moves `now` before each Show. Text counts how often its function is called, so a test can tell a
// skipped showing from one whose text was made.
struct ProgressFixture {
    std::ostringstream out;
    ProgressLine::Clock::time_point now{};
    int asked = 0;  // how often the text was made
    std::function<std::string()> Text(const std::string& text)
    {
        return [this, text] {
            ++asked;
            return text;
        };
    }
};

TEST(ProgressLine, ShowsNothingForAShortSearchOrOffATerminal)
{
    ProgressFixture f;
    ProgressLine line(f.out, true, [&] { return f.now; });
    f.now += 1400ms;
    line.Show(f.Text("asked 10 of 254 addresses"));
    line.Clear();
    EXPECT_EQ(f.out.str(), "");

    ProgressFixture off;
    ProgressLine none(off.out, false, [&] { return off.now; });
    off.now += 1h;
    none.Show(off.Text("asked 10 of 254 addresses"));
    none.Clear();
    EXPECT_EQ(off.out.str(), "");
    EXPECT_EQ(off.asked, 0) << "not even made";
}

TEST(ProgressLine, RewritesOneLineInPlaceAtMostEveryStepAndErasesIt)
{
    ProgressFixture f;
    ProgressLine line(f.out, true, [&] { return f.now; });
    f.now += ProgressLine::QUIET;
    line.Show(f.Text("asked 1000 of 65534 addresses"));
    f.now += 100ms;
    line.Show(f.Text("too soon"));
    f.now += 100ms;
    line.Show(f.Text("asked 2000 of 65534"));
    line.Clear();
    // The first text has 29 characters and the second 19, so ten spaces follow the second to cover
    // the old tail.
    EXPECT_EQ(f.out.str(), "\rasked 1000 of 65534 addresses"
                           "\rasked 2000 of 65534          "
                           "\r                   \r")
        << "the padding of the second showing is blank already";
    EXPECT_EQ(f.asked, 2);
}

}  // namespace
}  // namespace orvel::ctl
