// SPDX-License-Identifier: MIT
// When the search asks again. A round is the search's two broadcasts and
// its ten short steps; the answers the system dropped meanwhile are read
// from the transport at the round's end. A round that dropped answers is
// followed by another, and so is one that heard devices no earlier round
// had after such a round, until a round drops nothing and hears no one new.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

/// The first round and at most three more.
inline constexpr int SEARCH_MAX_ROUNDS = 4;

enum class SearchNext : std::uint8_t {
    Done,      // the list is whole as far as the system tells
    AskAgain,  // another round
    GiveUp,    // the last round dropped answers too: said in the log
};

/// After round (from 1), of whose answers the system dropped `dropped`, and
/// which brought `newDevices` addresses that no earlier round brought.
constexpr SearchNext AfterSearchRound(int round, std::uint64_t dropped, std::size_t newDevices)
{
    if (dropped == 0 && (round == 1 || newDevices == 0))
        return SearchNext::Done;
    if (round < SEARCH_MAX_ROUNDS)
        return SearchNext::AskAgain;
    return dropped > 0 ? SearchNext::GiveUp : SearchNext::Done;
}

}  // namespace orvel
