// SPDX-License-Identifier: MIT
// What the receive threads do with one datagram, apart from the socket: the
// threads call these for each datagram of a batch, and so can a test or a
// fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/frame_codec.h"

namespace orvel {

class ReplySink;

/// A datagram on the settings-mode port. received is its real length
/// (possibly more than the buffer's 256 bytes); buffer holds its first
/// bytes. A reply of 24..256 bytes goes to sink.
void HandleBootDatagram(const std::uint8_t* buffer, std::size_t received, ReplySink* sink);
/// A datagram on the application-mode port, as above. A datagram of at most
/// 256 bytes starting with an announcement frame is decoded on its own (codec
/// is reset first; what an earlier datagram left open is dropped); its first
/// message of 6 bytes or more goes to sink. Without a sink nothing is decoded.
void HandleAppDatagram(FrameCodec& codec, const std::uint8_t* buffer, std::size_t received, ReplySink* sink);

}  // namespace orvel
