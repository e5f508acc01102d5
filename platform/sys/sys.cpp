// SPDX-License-Identifier: MIT
// What every backend shares: the Sys in use and the log.
#include "sys.h"

#include <cstdarg>
#include <cstdio>

#include "platform/sys/log_writer.h"

namespace orvel::sys {

Sys::~Sys() = default;

namespace {

Sys* g_current = nullptr;

}  // namespace

Sys& Current()
{
    // Destroyed after main returns, by then no thread of ours runs: every
    // owner of a receive thread joins it before it goes.
    static Sys instance;
    return g_current != nullptr ? *g_current : instance;
}

void SetCurrent(Sys* replacement)
{
    g_current = replacement;
}

void Sys::Log(const char* text)
{
    StandardOutputLog().Post(text);
}

void LogF(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Current().Log(line);
}

}  // namespace orvel::sys
