// SPDX-License-Identifier: MIT
// Makes a committed address change real: the interface gets the new address
// and loses the old one, so the old address stops answering.
#pragma once

#include <string>
#include <vector>

#include "device_engine.h"

namespace orvel::devsim {

/// Runs argv[0] from PATH without a shell and waits; its exit status, or -1
/// when it can't be started or dies by a signal.
int RunCommand(const std::vector<std::string>& argv);

/// The ip(8) command lines that carry out a move on interface iface, in order.
std::vector<std::vector<std::string>> MoveCommands(const std::string& iface, const AddressMove& move);

class InterfaceAddresser {
public:
    explicit InterfaceAddresser(std::string iface);
    /// Lets a secondary address survive the removal of the primary one:
    /// several devices may share the interface as aliases of one subnet.
    bool KeepSecondaries() const;
    /// Runs the move's commands; *report lists each command with its exit status.
    bool Apply(const AddressMove& move, std::string* report) const;

private:
    std::string m_iface;
};

}  // namespace orvel::devsim
