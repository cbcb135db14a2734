// The scene's outgoing multiplayer events (SceneNetEvents) as the session's events: installed by
// the network link with the network, each queues the network layer's event for the clients on
// the session's host queue (the selection, a client's request, on its queue to the host). The scene asks only while the session hosts peers.
#pragma once

#include "game/scene/scene_seams.h"

class SessionSceneNetEvents final : public SceneNetEvents {
 public:
  // Event 22: the host's time of day.
  void QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) override;
  // Event 9: a client's selection, for its host.
  void QueueSelection(const std::vector<int32_t>& ids) override;

  // Installs the one instance as the scene's events (false puts back the scene's default when
  // it is installed).
  static void Install(bool install);
};
