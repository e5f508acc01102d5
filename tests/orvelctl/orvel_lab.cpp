// SPDX-License-Identifier: MIT
#include "orvel_lab.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"

namespace orvel::ctl::test {

namespace {

// Builds a small network of namespaces, one for the host and one per rack, with a device simulator
// running in each rack, and runs programs in the host's namespace. Start must come first: it makes
// the scratch directory that holds all output and opens the host namespace that later runs enter.
// Short runs are waited for and their output read back; longer ones are started, polled until
// their ports are bound, and stopped. The destructor ends whatever still runs, so a Start that
// fails halfway needs no cleanup by the caller.
std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened reads as empty text, so callers cannot tell the two apart.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

OrvelLab::~OrvelLab()
{
    // Loops over a copy, because Stop erases the pid from m_started.
    for (const pid_t pid : std::vector<pid_t>(m_started))
        Stop(pid);
    for (const pid_t pid : m_simulators)
        if (pid > 0)
            m_lab.Stop(pid);
    if (m_hostFd >= 0)
        ::close(m_hostFd);
    if (!m_scratch.empty()) {
        // With an error code remove_all does not throw on a file system error, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch, ignored);
    }
}

bool OrvelLab::Start(const std::vector<Rack>& racks, std::string* why)
{
    // Named after the process id to keep test programs running side by side apart; two labs in one
    // process would share it.
    m_scratch = std::filesystem::temp_directory_path() / ("orvel_lab_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_scratch);
    m_host = m_lab.AddNamespace("host");
    if (m_host < 0) {
        *why = m_lab.Error();
        return false;
    }
    m_hostFd = ::open(m_lab.Path(m_host).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_hostFd < 0) {
        *why = "cannot open the host namespace";
        return false;
    }
    for (std::size_t i = 0; i < racks.size(); ++i) {
        const std::string index = std::to_string(i);
        const std::string subnet = "10.77." + std::to_string(i + 1) + ".";
        const int rack = m_lab.AddNamespace("rack" + index);
        if (rack < 0 || !m_lab.Link(m_host, "h" + index, subnet + "1/24", rack, "d0", subnet + "2/24")) {
            *why = m_lab.Error();
            return false;
        }
        for (const std::string& cidr : racks[i].deviceCidrs)
            if (!m_lab.AddAddress(rack, "d0", cidr)) {
                *why = m_lab.Error();
                return false;
            }
        const std::string state = ScratchPath("sim" + index + ".state");
        std::vector<std::string> argv = {
            ORVEL_DEVSIM_BIN, "--iface", "d0", "--state", state, "--log", ScratchPath("sim" + index + ".log")};
        argv.insert(argv.end(), racks[i].simArgs.begin(), racks[i].simArgs.end());
        const pid_t simulator = m_lab.Spawn(rack, argv);
        if (simulator < 0) {
            *why = m_lab.Error();
            return false;
        }
        // Recorded before the wait, so the destructor also stops a simulator that never became
        // ready.
        m_simulators.push_back(simulator);
        // The state file is written once both ports are bound.
        bool started = false;
        // 200 rounds of 10 ms make the 2 s named in the message below. A simulator that has
        // already ended cuts the wait short.
        for (int wait = 0; wait < 200 && !started; ++wait) {
            started = std::filesystem::exists(state);
            if (!started && m_lab.Wait(simulator, 0) >= 0) {
                *why = "orvel_devsim ended at start in rack " + index;
                // This child has been waited for, so its pid may soon belong to another process;
                // -1 makes the destructor pass over it.
                m_simulators.back() = -1;
                return false;
            }
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!started) {
            *why = "orvel_devsim did not start within 2 s in rack " + index;
            return false;
        }
    }
    return true;
}

RunResult OrvelLab::RunInHost(const std::vector<std::string>& argv, int timeoutMs)
{
    const std::string path = ScratchPath("run.out");
    RunResult result;
    result.status = RunInHostInto(argv, ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), timeoutMs,
                                  &result.output);
    // The output already holds text only if the start failed, and that error is kept in place of
    // the file's content.
    if (result.output.empty())
        result.output = ReadAll(path);
    return result;
}

// Takes over outFd and closes it whether or not the start worked. The result is negative if the
// program could not be started or did not end in time.
int OrvelLab::RunInHostInto(const std::vector<std::string>& argv, int outFd, int timeoutMs, std::string* error)
{
    const pid_t pid = orvel::test::StartInNamespace(m_hostFd, argv, outFd, error);
    ::close(outFd);
    if (pid < 0)
        return -1;
    const int status = orvel::test::WaitChild(pid, timeoutMs);
    if (status < 0) {
        ::kill(pid, SIGKILL);
        // Collects the killed child so that no zombie remains; the status returned is still the
        // negative one from the first wait.
        orvel::test::WaitChild(pid, 1000);
    }
    return status;
}

RunResult OrvelLab::Orvelctl(const std::vector<std::string>& args, int timeoutMs)
{
    return RunInHost(OrvelctlArgv(args), timeoutMs);
}

int OrvelLab::OrvelctlIntoClosedPipe(const std::vector<std::string>& args, int timeoutMs)
{
    std::string error;
    // Only the status comes back; the text of a start error is dropped.
    return RunInHostInto(OrvelctlArgv(args), orvel::test::ReaderlessPipe(), timeoutMs, &error);
}

std::vector<std::string> OrvelLab::OrvelctlArgv(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {ORVELCTL_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

pid_t OrvelLab::StartInHost(const std::vector<std::string>& argv, const std::string& outputPath)
{
    const int outFd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string error;
    const pid_t pid = orvel::test::StartInNamespace(m_hostFd, argv, outFd, &error);
    ::close(outFd);
    if (pid > 0)
        m_started.push_back(pid);
    return pid;
}

// Asks with SIGTERM, allows 3 s, then kills. The pid must be positive, since kill() applies zero
// and negative values to groups of processes.
void OrvelLab::Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    if (orvel::test::WaitChild(pid, 3000) < 0) {
        ::kill(pid, SIGKILL);
        orvel::test::WaitChild(pid, 1000);
    }
    std::erase(m_started, pid);
}

bool OrvelLab::WaitUntilBound(pid_t pid, const std::vector<int>& ports, int timeoutMs)
{
    // The table of the process's own network namespace.
    const std::string table = "/proc/" + std::to_string(pid) + "/net/udp";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // "  12: 00000000:C36B 00000000:0000 07 ...": the local address and port in hex.
        std::istringstream lines(ReadAll(table));
        std::string line;
        // Refilled each round, so all ports must appear in the same reading of the table. An empty
        // list succeeds at once.
        std::vector<int> missing = ports;
        while (std::getline(lines, line)) {
            // The second colon precedes the port: in the line above, C36B is 50027. In a line
            // without a colon npos + 1 wraps to 0, the second search fails too, and the line is
            // skipped.
            const std::size_t colon = line.find(':', line.find(':') + 1);
            if (colon == std::string::npos || colon + 5 > line.size())
                continue;
            const int port = static_cast<int>(std::strtol(line.substr(colon + 1, 4).c_str(), nullptr, 16));
            std::erase(missing, port);
        }
        if (missing.empty())
            return true;
        // Checked after the table, so even a timeout of 0 gets one look.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Racks count from 0, in the order given to Start.
std::string OrvelLab::SimulatorState(int rack) const
{
    return ReadAll(ScratchPath("sim" + std::to_string(rack) + ".state"));
}

std::string OrvelLab::SimulatorLog(int rack) const
{
    return ReadAll(ScratchPath("sim" + std::to_string(rack) + ".log"));
}

std::string OrvelLab::ScratchPath(const std::string& name) const
{
    return m_scratch + "/" + name;
}

}  // namespace orvel::ctl::test
