// SPDX-License-Identifier: MIT
// What orvelctl says about the place it runs in, in its platform's own
// terms: one file a platform, chosen by the build.
#pragma once

namespace orvel::ctl {

/// Follows "cannot receive on UDP ports 50025 and 50027: ": what most
/// likely holds them.
const char* PortsTakenQuestion();
/// Where only one program at a time can receive on those ports.
const char* OneReceiverScope();
/// Whether standard error is a terminal, where a long search shows its progress.
bool ErrorIsTerminal();

}  // namespace orvel::ctl
