// SPDX-License-Identifier: MIT
#include "line_rate_crowd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "proc_figures.h"
#include "window_lab.h"

namespace orvel::bench {
namespace {

// Starts the orvel_linerate sender in the lab's device namespace and reads its results as
// key=value lines from the file named by --out. Start launches the process and, if it is to
// answer, polls that file until the ports are bound. Ended waits through the lab and remembers the
// exit, and Figures parses the file afterwards. Start must come first, since it sets the lab,
// process id and path the others use.
constexpr int kSenderTimeoutS = 30;
constexpr int kListenMs = 10000;

// Accepts a key only at the start of a line, so "sent" does not match inside "unsent=4". A missing
// key gives an empty string, which Figures turns into 0.
std::string Value(const std::string& text, const char* key)
{
    const std::string k = std::string(key) + "=";
    for (std::size_t at = text.find(k); at != std::string::npos; at = text.find(k, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return text.substr(at + k.size(), text.find('\n', at) - at - k.size());
    return {};
}

}  // namespace

bool LineRateCrowd::Start(WindowLab& lab, const std::vector<std::string>& args, const std::string& scratch,
                          std::string* why)
{
    static int serial = 0;
    m_lab = &lab;
    m_ended = false;
    m_out = scratch + "/linerate" + std::to_string(serial++);
    // A file left by an earlier run could already contain listening=1 and end the wait below too
    // soon.
    std::remove(m_out.c_str());
    std::vector<std::string> argv{ORVEL_LINERATE_BIN, "--timeout", std::to_string(kSenderTimeoutS), "--out", m_out};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = lab.SpawnInDevices(argv, why);
    if (m_pid < 0)
        return false;
    if (std::find(args.begin(), args.end(), "--answer") == args.end())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kListenMs);
    while (ReadText(m_out).find("listening=1") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || Ended()) {
            *why = "orvel_linerate did not bind the device ports";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool LineRateCrowd::Ended(int timeoutMs)
{
    // An exit is collected once and then remembered, because a child that has been waited for
    // cannot be waited for again.
    if (!m_ended && m_pid > 0)
        m_ended = m_lab->Wait(m_pid, timeoutMs) >= 0;
    return m_ended;
}

CrowdFigures LineRateCrowd::Figures() const
{
    const std::string text = ReadText(m_out);
    CrowdFigures figures;
    figures.wanted = std::atol(Value(text, "wanted").c_str());
    figures.sent = std::atol(Value(text, "sent").c_str());
    figures.elapsedMs = std::atof(Value(text, "elapsed_ms").c_str());
    figures.ratePerSecond = std::atof(Value(text, "rate_per_s").c_str());
    return figures;
}

}  // namespace orvel::bench
