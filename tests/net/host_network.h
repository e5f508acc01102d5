// SPDX-License-Identifier: MIT
// A workstation namespace "host" and a device namespace "device", joined by
// one veth pair that carries two subnets, so the host's interface table has
// two entries:
//   host  h0 10.77.1.1/24, 10.77.2.1/24, default route via 10.77.1.2
//   device d0 10.77.1.2/24, 10.77.2.2/24
// Transports are made inside "host" and belong to the test: they are
// destroyed, their threads joined, before their sinks and the Sys go.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "net/udps.h"
#include "recording_sink.h"
#include "tests/support/fake_sys.h"
#include "tests/support/netns_lab.h"

namespace orvel::test {

class HostNetwork : public testing::Test {
protected:
    HostNetwork();
    void SetUp() override;
    void TearDown() override;

    /// A transport made in host, kept until the test ends.
    UDPs* MakeTransport(ReplySink* sink);
    RecordingSink* MakeSink()
    {
        return KeepSink(std::make_unique<RecordingSink>());
    }
    /// Keeps a sink until the test's transports are gone.
    template <typename Sink>
    Sink* KeepSink(std::unique_ptr<Sink> sink)
    {
        Sink* kept = sink.get();
        m_sinks.push_back(std::move(sink));
        return kept;
    }
    /// Runs fn in host: the sends must leave from there.
    void InHost(const std::function<void()>& fn);

    static constexpr const char* kHostAddress = "10.77.1.1";
    static constexpr const char* kHostAddress2 = "10.77.2.1";
    static constexpr const char* kDeviceAddress = "10.77.1.2";
    static constexpr const char* kDeviceAddress2 = "10.77.2.2";

    NetnsLab lab;
    int host = -1;
    int device = -1;
    /// The real OS, with the log lines kept for the test (and still printed).
    FakeSys os;
    FakeSys* const sys = &os;

private:
    ScopedFakeSys m_installed{os};
    std::vector<std::unique_ptr<ReplySink>> m_sinks;
    std::vector<std::unique_ptr<UDPs>> m_transports;  // after the sinks: destroyed first
};

}  // namespace orvel::test
