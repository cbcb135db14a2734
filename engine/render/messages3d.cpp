/*
 * The queue is made at the first call and lives until the program ends.
 */
#include "engine/render/messages3d.h"

namespace eng {

MessageQueue3D& GetMessageQueue3D() {
  static MessageQueue3D queue;
  return queue;
}

}  // namespace eng
