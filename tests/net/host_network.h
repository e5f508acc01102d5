// SPDX-License-Identifier: MIT
// A workstation namespace "host" and a device namespace "device", joined by
// one veth pair that carries two subnets, so the host's interface table has
// two entries:
//   host  h0 10.77.1.1/24, 10.77.2.1/24, default route via 10.77.1.2
//   device d0 10.77.1.2/24, 10.77.2.2/24
// Transports are made inside "host" and live until the process ends, as in
// the program: their receive threads stay blocked on sockets of their own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "recording_sink.h"
#include "tests/support/netns_lab.h"

namespace orvel::test {

/// The real Sys with the log lines kept for the test (and still printed).
class LogRecordingSys : public sys::Sys {
public:
    void Log(const char* text) override;
    std::vector<std::string> Logs() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_logs;
};

class HostNetwork : public testing::Test {
protected:
    void SetUp() override;

    /// A transport made in host, and a sink for it; both live until the
    /// process ends.
    UDPs* MakeTransport(ReplySink* sink);
    RecordingSink* MakeSink();
    /// Runs fn in host: the sends must leave from there.
    void InHost(const std::function<void()>& fn);

    static constexpr const char* kHostAddress = "10.77.1.1";
    static constexpr const char* kHostAddress2 = "10.77.2.1";
    static constexpr const char* kDeviceAddress = "10.77.1.2";
    static constexpr const char* kDeviceAddress2 = "10.77.2.2";

    NetnsLab lab;
    int host = -1;
    int device = -1;
    LogRecordingSys* sys = nullptr;
};

}  // namespace orvel::test
