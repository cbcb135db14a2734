// 3D messages of the engine: short texts placed at world positions for debug drawing (point
// numbers of polygons, labels of helpers). Like the 3D lines they are queued during a frame;
// the application's overlay pass projects each onto the screen and draws it in the default font
// and colour, then the queue is emptied. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace eng {

struct QueuedMessage3D {
  Vec3 position;
  std::string text;
};

class MessageQueue3D {
 public:
  void Add(const Vec3& position, std::string text) { mMessages.push_back({position, std::move(text)}); }
  const std::vector<QueuedMessage3D>& GetMessages() const { return mMessages; }
  void Clear() { mMessages.clear(); }

 private:
  std::vector<QueuedMessage3D> mMessages;
};

// The engine's queue of 3D messages.
MessageQueue3D& GetMessageQueue3D();

}  // namespace eng
