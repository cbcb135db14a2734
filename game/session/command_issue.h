// Command issue: what the session asks of the HUD and the world when it gives a command to the
// selected units (Game::IssueCommand and its callers in command_issue.cpp), and the client's
// command message to the host (MPCommandEvent), which the host replays on the sender's selection.
//
// The host's defaults play the acknowledgement through the session's command voices, start the
// markers as session-owned particle effects, search free positions with the route finder and do
// nothing on the HUD; the in-game HUD installs its own, tests install fakes. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/session/session_network.h"

class EGenericObject;

// The client's command message to the host (type 8).
inline constexpr int32_t MPE_COMMAND = 8;

class CommandIssueHost {
 public:
  virtual ~CommandIssueHost() = default;
  // A unit's spoken acknowledgement of the command in its voice set and entry.
  virtual void PlayCommandVoice(const char* command, const char* voiceSet, int entry, const eng::Vec3& position);
  // The move or order marker: a particle effect the session owns until it ends.
  virtual void StartMarker(const char* effect, const eng::Vec4& position);
  // The radar pings a point.
  virtual void PingRadar(const eng::Vec4& position) { (void)position; }
  // The unit information bar shows nothing.
  virtual void ClearUnitInfoBar() {}
  // The order and vehicle list windows close.
  virtual void CloseOrderWindows() {}
  // A free place for the unit within the radius of the point (the point moves there); false
  // when there is none.
  virtual bool FindFreePosition(const EGenericObject& unit, eng::Vec3& point, float radius);
};
// The installed host (null restores the default).
void SetCommandIssueHost(CommandIssueHost* host);
CommandIssueHost& GetCommandIssueHost();

class MPCommandEvent final : public MPEvent {
 public:
  // The command by name, the target by identifier (-1: none), the clicked point relative to the
  // target (absolute without one; w 1 with a target) and the target's part.
  MPCommandEvent(const BLString& command, int32_t targetId, const eng::Vec4& offset, int32_t childId);
  const BLString& GetCommand() const { return mCommand; }
  int32_t GetTargetId() const { return mTargetId; }
  const eng::Vec4& GetOffset() const { return mOffset; }
  int32_t GetChildId() const { return mChildId; }
  // The command's name, the target's identifier, the point (x, y, z) and the part as the command
  // parameter.
  void Write(BLArchive& archive) const override;

  // The host replays the command for the sender's slot on the sender's selection. An unknown
  // command, a missing target, a part the target lacks or a point that is not finite drops it;
  // answers whether it was issued.
  bool Execute(int32_t senderSlot) const;

 private:
  BLString mCommand;
  int32_t mTargetId = -1;
  eng::Vec4 mOffset{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mChildId = 0;
};
