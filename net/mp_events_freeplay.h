// Multiplayer events of the freeplay match, the HUD's vehicle lists and the score, all from the
// host to the clients (net/mp_event.h). Defaults: numbers 0, entry indices -1, strings empty.
#pragma once

#include "net/mp_event.h"

namespace Net {

// An incident becomes visible: its key (-1 none), object (0 none), position and type name.
class MPShowFreeplayEvent final : public MPEventOf<5> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mKey = 0;
  int32_t mObjectId = 0;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  BLString mTypeName;
};

class MPShowFreeplayEventFailedEvent final : public MPEventOf<6> {
 public:
  void Fields(MPFields& fields) override;
  BLString mTypeName;
};

class MPFinishFreeplayEvent final : public MPEventOf<7> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mKey = 0;
  bool mSolved = false;
  int32_t mPoints = 0;
  BLString mTextId;
};

class MPFreeplayMusicLevel final : public MPEventOf<24> {
 public:
  void Fields(MPFields& fields) override;
  float mLevel = 0.0f;
};

// The shared money (mValue).
class MPFreeplayMoneyLeft final : public MPEventAs<MPValueEvent, 25> {};

class MPFreeplayScore final : public MPEventOf<26> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mTotal = 0;
  int32_t mPoints = 0;
  BLString mTypeName;  // may be empty
};

class MPMatchFinishedEvent final : public MPEventOf<54> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mTotal = 0;
  BLWString mResultId;
  BLWString mReasonId;
};

// A HUD vehicle list (by name) and the index of its entry.
class MPVehicleListEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  BLString mList;
  int32_t mEntry = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPVehicleOrderedEvent final : public MPEventAs<MPVehicleListEvent, 61> {};
class MPVehicleReturnedEvent final : public MPEventAs<MPVehicleListEvent, 62> {};
class MPVehicleRemoveDestroyedEvent final : public MPEventAs<MPVehicleListEvent, 63> {};
class MPVehicleBoughtEvent final : public MPEventAs<MPVehicleListEvent, 64> {};
class MPVehicleSoldEvent final : public MPEventAs<MPVehicleListEvent, 65> {};

class MPReportAwardsEvent final : public MPEventOf<85> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPlayer = 0;
  int32_t mStars = 0;
};

class MPReportAwardReceptionEvent final : public MPEventOf<86> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPlayer = 0;
};

class MPPublishScoreEvent final : public MPEventOf<87> {
 public:
  void Fields(MPFields& fields) override;
  BLString mScoreText;
};

class MPScoreNotPublished final : public MPEventOf<88> {};

}  // namespace Net
