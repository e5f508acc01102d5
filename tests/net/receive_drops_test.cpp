// SPDX-License-Identifier: MIT
// What the transport tells of the answers the system dropped: its 32-bit
// counts tallied across their wrap, and, where the system keeps no count, a
// receive buffer smaller than asked said once at start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/udps.h"
#include "protocol/ports.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_sys.h"

namespace orvel::test {
namespace {

constexpr std::uint32_t kTop = 0xFFFFFFFFu;

struct Reading {
    std::uint32_t boot;
    std::uint32_t app;
    std::uint64_t dropped;  // since the reading before
};

struct WrapCase {
    const char* name;
    std::vector<Reading> readings;  // the first one's `dropped` is the total so far
};

const WrapCase kWraps[] = {
    {"no drops", {{0, 0, 0}, {0, 0, 0}}},
    {"counting up", {{3, 4, 7}, {10, 4, 7}, {10, 9, 5}}},
    {"boot wraps", {{kTop - 15, 0, kTop - 15}, {16, 0, 32}, {20, 0, 4}}},
    {"app wraps to zero", {{0, kTop, kTop}, {0, 0, 1}}},
    {"both wrap at once", {{kTop - 1, kTop - 2, 2ull * kTop - 3}, {1, 2, 8}}},
    {"past the sign bit", {{0x7FFFFFFFu, 0, 0x7FFFFFFFu}, {0x80000001u, 0, 2}}},
};

class DropCount : public testing::TestWithParam<WrapCase> {};

TEST_P(DropCount, EachReadingAddsWhatTheSystemDroppedSinceTheOneBefore)
{
    FakeSys fake;
    ScopedFakeSys installed{fake};
    UDPs udps(nullptr);
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < GetParam().readings.size(); ++i) {
        const Reading& r = GetParam().readings[i];
        fake.SetReceiveDrops(PORT_BOOT_HOST, r.boot);
        fake.SetReceiveDrops(PORT_APP_HOST, r.app);
        std::uint64_t count = 0;
        ASSERT_EQ(udps.ReceiveDrops(&count), 0);
        EXPECT_EQ(count - last, r.dropped) << "reading " << i;
        last = count;
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, DropCount, testing::ValuesIn(kWraps), CaseName<WrapCase>);

struct BufferCase {
    const char* name;
    bool counted;     // the system keeps a drop count
    int bufferCap;    // the largest buffer it gives
    const char* log;  // nullptr: nothing logged
};

const BufferCase kBuffers[] = {
    {"counted as asked", true, 1 << 30, nullptr},
    {"counted smaller", true, 425984, nullptr},
    {"uncounted as asked", false, 1 << 30, nullptr},
    {"uncounted smaller", false, 425984,
     "Udp receive buffer is 425984 bytes of 8388608 asked; answers beyond it are lost uncounted\n"},
};

class ReceiveBuffer : public testing::TestWithParam<BufferCase> {};

TEST_P(ReceiveBuffer, ASmallerBufferIsSaidOnceWhereDropsAreNotCounted)
{
    const BufferCase& c = GetParam();
    FakeSys fake;
    ScopedFakeSys installed{fake};
    if (!c.counted)
        fake.SetReceiveDropsUnknown();
    fake.receiveBufferCap = c.bufferCap;
    UDPs udps(nullptr);
    const std::vector<std::string> logs = fake.Logs();
    if (c.log == nullptr) {
        EXPECT_TRUE(logs.empty()) << logs.front();
    } else {
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0], c.log);
    }
    EXPECT_EQ(fake.threads.size(), 2u) << "the transport starts all the same";
}

INSTANTIATE_TEST_SUITE_P(Systems, ReceiveBuffer, testing::ValuesIn(kBuffers), CaseName<BufferCase>);

}  // namespace
}  // namespace orvel::test
