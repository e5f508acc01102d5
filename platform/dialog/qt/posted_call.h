// SPDX-License-Identifier: MIT
// A call posted to the window's thread as an event of its own. Qt's event
// queue hands an event over under a lock inside the library, which
// ThreadSanitizer, not seeing into it, takes for no order at all; the call is
// published by a release that the window's thread acquires before it touches
// it, so what the call holds is judged like any other hand-over of ours.
#pragma once

#include <atomic>
#include <functional>

#include <QEvent>

namespace orvel::dialog::qt {

class PostedCall final : public QEvent {
public:
    explicit PostedCall(std::function<void()> call);
    /// Dropped unrun when its window goes first.
    ~PostedCall() override;
    PostedCall(const PostedCall&) = delete;
    PostedCall& operator=(const PostedCall&) = delete;

    static QEvent::Type EventType();
    /// On the window's thread.
    void Run();

private:
    std::function<void()> m_call;
    std::atomic<std::function<void()>*> m_published{nullptr};
};

}  // namespace orvel::dialog::qt
