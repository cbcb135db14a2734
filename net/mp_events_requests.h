// Multiplayer events of the players' requests (client to host, the sender stamped), selection
// and chat, and the host's answers to them (net/mp_event.h).
#pragma once

#include <vector>

#include "net/mp_event.h"

namespace Net {

// A command given by the sender's player: the target's identifier (-1 none) and the clicked
// position, relative to the target when there is one.
class MPCommandEvent final : public MPEventOf<8> {
 public:
  void Fields(MPFields& fields) override;
  BLString mCommand;
  int32_t mTargetId = -1;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  int32_t mParameter = -1;
};

// The sender's selection: at most kMPSelectionEntries identifiers.
class MPSelectionChangedEvent final : public MPEventOf<9> {
 public:
  void Fields(MPFields& fields) override;
  std::vector<int32_t> mObjectIds;
};

// A vehicle order. The order stack's waiting object never travels with a request: it is written
// as absent, and a request that says it carries one is refused.
class MPOrderEvent final : public MPEventOf<10> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mValue1 = 0;
  int32_t mValue2 = 0;
  float mTime = 0.0f;
  float mSpeed = 0.0f;
  int32_t mCost = 0;
  BLWString mPrototype;
  std::vector<BLWString> mNames;  // at most kMPOrderNames
  bool mFlag = false;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  int32_t mValue3 = 0;
};

// Host to clients: the vehicle type of an executed order (mValue).
class MPAckOrderEvent final : public MPEventAs<MPValueEvent, 11> {};

// A position reported by the sender: its camera, its aim.
class MPPositionEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};

 protected:
  using MPEvent::MPEvent;
};

class MPCameraMovedEvent final : public MPEventAs<MPPositionEvent, 12> {};
class MPReportCommandPosEvent final : public MPEventAs<MPPositionEvent, 58> {};

// A vehicle list's entry the sender buys or sells.
class MPVehicleRequestEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  BLWString mList;
  int32_t mEntry = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPBuyVehicleEvent final : public MPEventAs<MPVehicleRequestEvent, 59> {};
class MPSellVehicleEvent final : public MPEventAs<MPVehicleRequestEvent, 60> {};

class MPReportChatEvent final : public MPEventOf<75> {
 public:
  void Fields(MPFields& fields) override;
  BLWString mText;
};

class MPChatEvent final : public MPEventOf<76> {
 public:
  void Fields(MPFields& fields) override;
  BLWString mSenderName;
  BLWString mText;
};

class MPLeaveCarEvent final : public MPEventOf<91> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPersonId = -1;
  float mWaitSeconds = -1.0f;
};

class MPReportRadarPingEvent final : public MPEventOf<92> {
 public:
  void Fields(MPFields& fields) override;
  float mX = 0.0f;
  float mY = 0.0f;
};

class MPAddRadarPingEvent final : public MPEventOf<93> {
 public:
  void Fields(MPFields& fields) override;
  float mX = 0.0f;
  float mY = 0.0f;
  int32_t mPlayer = -1;
};

class MPRemoveFromSelectionEvent final : public MPEventAs<MPIdEvent, 94> {};

class MPAddToSelectionHintEvent final : public MPEventOf<95> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  int32_t mSecondId = 0;  // 0 or less: none
};

}  // namespace Net
