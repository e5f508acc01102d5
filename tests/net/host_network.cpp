// SPDX-License-Identifier: MIT
#include "host_network.h"

#include <memory>

namespace orvel::test {

void LogRecordingSys::Log(const char* text)
{
    {
        std::lock_guard lock(m_mutex);
        m_logs.emplace_back(text);
    }
    Sys::Log(text);
}

std::vector<std::string> LogRecordingSys::Logs() const
{
    std::lock_guard lock(m_mutex);
    return m_logs;
}

void LogRecordingSys::Clear()
{
    std::lock_guard lock(m_mutex);
    m_logs.clear();
}

namespace {

// Installed once, before the first receive thread exists, and never swapped:
// earlier tests' threads still call Current().
LogRecordingSys& InstalledSys()
{
    static LogRecordingSys* const installed = [] {
        auto* recording = new LogRecordingSys;
        sys::SetCurrent(recording);
        return recording;
    }();
    return *installed;
}

std::vector<std::unique_ptr<UDPs>>& KeptTransports()
{
    static auto* const kept = new std::vector<std::unique_ptr<UDPs>>;
    return *kept;
}

}  // namespace

void HostNetwork::SetUp()
{
    sys = &InstalledSys();
    sys->Clear();
    host = lab.AddNamespace("host");
    ASSERT_GE(host, 0) << lab.Error();
    device = lab.AddNamespace("device");
    ASSERT_GE(device, 0) << lab.Error();
    ASSERT_TRUE(lab.Link(host, "h0", "10.77.1.1/24", device, "d0", "10.77.1.2/24")) << lab.Error();
    ASSERT_TRUE(lab.AddAddress(host, "h0", "10.77.2.1/24")) << lab.Error();
    ASSERT_TRUE(lab.AddAddress(device, "d0", "10.77.2.2/24")) << lab.Error();
    // Like a workstation's: without any route to 255.255.255.255 the kernel
    // would answer ENETUNREACH before it looks at the broadcast permission.
    ASSERT_TRUE(lab.AddDefaultRoute(host, kDeviceAddress)) << lab.Error();
}

UDPs* HostNetwork::MakeTransport(ReplySink* sink)
{
    UDPs* made = nullptr;
    InHost([&] {
        KeptTransports().push_back(std::make_unique<UDPs>(sink));
        made = KeptTransports().back().get();
    });
    return made;
}

RecordingSink* HostNetwork::MakeSink()
{
    static auto* const kept = new std::vector<std::unique_ptr<RecordingSink>>;
    kept->push_back(std::make_unique<RecordingSink>());
    return kept->back().get();
}

void HostNetwork::InHost(const std::function<void()>& fn)
{
    ASSERT_TRUE(lab.RunIn(host, fn)) << lab.Error();
}

}  // namespace orvel::test
