// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/posted_call.h"

namespace orvel::dialog::qt {

PostedCall::PostedCall(std::function<void()> call) : QEvent(EventType()), m_call(std::move(call))
{
    m_published.store(&m_call, std::memory_order_release);
}

PostedCall::~PostedCall()
{
    // The members die on the window's thread, after this acquire.
    static_cast<void>(m_published.load(std::memory_order_acquire));
}

QEvent::Type PostedCall::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostedCall::Run()
{
    (*m_published.load(std::memory_order_acquire))();
}

}  // namespace orvel::dialog::qt
