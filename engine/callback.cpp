/*
 * Keeps distinct handler pointers in registration order and triggers them through a snapshot, so
 * the list may change while a trigger runs.
 */
#include "engine/callback.h"

#include <algorithm>

namespace eng {

bool Callback::Register(CallbackHandler* handler) {
  if (!handler || IsRegistered(handler)) return false;
  mHandlers.push_back(handler);
  return true;
}

bool Callback::Deregister(CallbackHandler* handler) {
  const auto it = std::find(mHandlers.begin(), mHandlers.end(), handler);
  if (it == mHandlers.end()) return false;
  mHandlers.erase(it);
  return true;
}

bool Callback::IsRegistered(const CallbackHandler* handler) const {
  return std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end();
}

void Callback::Trigger(CallbackData& data) {
  data.sender = this;
  const std::vector<CallbackHandler*> handlers = mHandlers;
  // Each handler is looked up again because an earlier call in this loop may have deregistered and
  // destroyed it.
  for (CallbackHandler* handler : handlers)
    if (IsRegistered(handler)) handler->OnHandleCallback(data);
}

}  // namespace eng
