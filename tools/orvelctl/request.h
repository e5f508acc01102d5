// SPDX-License-Identifier: MIT
// What the operator asked for, checked whole before anything is sent: the
// arguments and, for a batch, every line of its file.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "batch_file.h"
#include "invocation.h"

namespace orvel::ctl {

struct Request {
    Invocation invocation;
    std::vector<BatchEntry> entries;  // a batch's lines
};

/// Checks the arguments and reads the batch file they name ("-": in). True
/// when there is something to send; otherwise the program ends with
/// *exitCode, after the help or version on out, or what is wrong on err.
bool CheckRequest(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err,
                  Request* request, int* exitCode);

}  // namespace orvel::ctl
