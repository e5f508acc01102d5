// SPDX-License-Identifier: MIT
#include "window_harness.h"

#include "net/udps.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/sys/sys.h"

namespace orvel::test {

// Supports tests of the configuration window: it builds and decodes packets, records what the
// window does and reads its contents back as UTF-8. Prepare clears the records and hooks message
// boxes, and the wrapper from Factory notes the sink and transport as they are made. Stop takes
// the window down and removes the hook and the global pointers.
ConfigReply MakeReply(const ReplyFields& fields)
{
    DeviceConfig config;
    config.mac = fields.mac;
    config.mask = fields.mask;
    config.gateway = fields.gateway;
    config.canSpeedCode = fields.canCode;
    config.modeFlag = fields.modeFlag;
    config.ip = fields.ip;
    return EncodeConfigReply(config);
}

DeviceConfig Decoded(const ConfigReply& reply)
{
    // A reply that does not decode yields a default DeviceConfig, so a test sees default fields,
    // not an error.
    return DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE).value_or(DeviceConfig{});
}

Announce MakeAnnounce(const Quad& ip)
{
    return EncodeAppAnnounce(AppAnnounce{ip});
}

std::string LineOf(const Quad& ip, bool isApp)
{
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]) + dialog::Utf16ToUtf8(isApp ? SUFFIX_APPLICATION : SUFFIX_SETTINGS);
}

WindowHarness::WindowHarness() = default;

WindowHarness::~WindowHarness()
{
    if (Running())
        Stop();
}

sys::Sys& WindowHarness::DefaultSys()
{
    return sys::Current();
}

void WindowHarness::Prepare()
{
    boxes.clear();
    transportsMade = 0;
    sink = nullptr;
    transport = nullptr;
    // The hook holds a pointer to this harness, so it must be removed before the harness is
    // destroyed; Stop does that.
    dialog::SetMessageBoxHook([this](const dialog::MessageBoxCall& call) {
        // Recorded before onBox runs, so onBox finds its own call at boxes.back().
        boxes.push_back(call);
        if (onBox)
            onBox(call);
        return dialog::kIdOk;
    });
}

WindowHarness::TransportFactory WindowHarness::Factory(TransportFactory makeTransport)
{
    // The returned function also refers to this harness, which must outlive its last call.
    return [this, makeTransport = std::move(makeTransport)](ReplySink* given) -> std::unique_ptr<UDPs> {
        ++transportsMade;
        sink = given;
        // Without a factory the window gets a null transport, and the attempt is still counted.
        std::unique_ptr<UDPs> made = makeTransport ? makeTransport(given) : nullptr;
        // Only a borrowed pointer: ownership goes to the caller, and this one dangles once the
        // caller destroys the transport.
        transport = made.get();
        return made;
    };
}

void WindowHarness::Stop()
{
    // The window goes first, while the hook is still in place, so a box raised during its
    // destruction is recorded too.
    m_window.reset();
    dialog::SetMessageBoxHook(nullptr);
    g_pDlg = nullptr;
    g_pUdp = nullptr;
}

std::string WindowHarness::Text(int id) const
{
    // m_window must exist, so call this before Stop. Only a missing backend is handled, with an
    // empty string.
    const dialog::WindowBackend* window = m_window->Backend();
    return window != nullptr ? dialog::Utf16ToUtf8(window->GetText(id)) : std::string();
}

std::vector<std::string> WindowHarness::Lines() const
{
    std::vector<std::string> lines;
    for (const dialog::CString& line : m_window->m_listDevices.Lines())
        lines.push_back(line.ToUtf8());
    return lines;
}

std::vector<std::string> WindowHarness::ValueMembers() const
{
    const COrvel_configDlg& w = *m_window;
    // Tests can compare by position, so the order matters: the current values, the new MAC, the
    // new IP, mask and gateway rows, then the current and new CAN speed.
    std::vector<const dialog::CString*> members{&w.m_strMac, &w.m_strIp, &w.m_strMask, &w.m_strGateway};
    for (const auto& text : w.m_strNewMac)
        members.push_back(&text);
    for (const auto* row : {&w.m_strNewIp, &w.m_strNewMask, &w.m_strNewGateway})
        for (const auto& text : *row)
            members.push_back(&text);
    members.push_back(&w.m_strCanSpeed);
    members.push_back(&w.m_strNewCanSpeed);
    std::vector<std::string> values;
    for (const dialog::CString* member : members)
        values.push_back(member->ToUtf8());
    return values;
}

}  // namespace orvel::test
