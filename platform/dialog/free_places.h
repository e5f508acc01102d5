// SPDX-License-Identifier: MIT
// Places 0..n-1, each free or taken, with the n-th free one found in O(log n)
// (a Fenwick tree of free counts).
#pragma once

#include <cstddef>
#include <vector>

namespace orvel::dialog {

class FreePlaces {
public:
    explicit FreePlaces(std::size_t n) : m_tree(n + 1, 0)
    {
        for (std::size_t i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        for (m_top = 1; m_top * 2 <= n;)
            m_top *= 2;
    }
    /// The place of the free one with n free ones before it, now taken.
    std::size_t TakeNth(std::size_t n)
    {
        std::size_t at = 0;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            if (at + step < m_tree.size() && m_tree[at + step] <= n) {
                at += step;
                n -= m_tree[at];
            }
        }
        for (std::size_t i = at + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] -= 1;
        return at;
    }

private:
    std::vector<std::size_t> m_tree;
    std::size_t m_top = 0;
};

}  // namespace orvel::dialog
