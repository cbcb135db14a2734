// Multiplayer events of the freeplay match, the HUD's vehicle lists and the score, all from the
// host to the clients (net/mp_event.h). Defaults: numbers 0, the place (0, 0, 0) with 1.0 as its
// fourth, unsent component, entry indices -1, strings empty.
#pragma once

#include "net/mp_event.h"

namespace Net {

// The freeplay messages of the host's controller: an event shown, failed and finished, the music
// level, the money, the score and the end of the match. Their text ids and type names are wide
// strings through the network string table; a read that fails leaves every field at its default,
// so a cut message is never half taken.
//
// An event becomes visible: its number, the object concerned (0 none), the place and the text id.
// The place is kept as four floats with the fourth 1.0; x, y and z travel.
class MPShowFreeplayEvent final : public MPEventOf<5> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  int32_t mEventNumber = 0;
  int32_t mObjectId = 0;
  eng::Vec4 mPlace{0.0f, 0.0f, 0.0f, 1.0f};
  BLWString mTextId;
};

// An event failed: its text id.
class MPShowFreeplayEventFailedEvent final : public MPEventOf<6> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  BLWString mTextId;
};

// An event ended: its number, solved (a byte, 0 or 1), the points (0 when failed) and its type
// name.
class MPFinishFreeplayEvent final : public MPEventOf<7> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  int32_t mEventNumber = 0;
  bool mSolved = false;
  int32_t mPoints = 0;
  BLWString mTypeName;
};

// The host's pending music level.
class MPFreeplayMusicLevel final : public MPEventOf<24> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  float mLevel = 0.0f;
};

// The shared money (mValue).
class MPFreeplayMoneyLeft final : public MPEventAs<MPValueEvent, 25> {
 public:
  bool Read(BLNetArchive& archive) override;
};

// A solved event's score: the total, the event's points and its text id (empty: no message).
class MPFreeplayScore final : public MPEventOf<26> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  int32_t mTotal = 0;
  int32_t mPoints = 0;
  BLWString mTextId;
};

// The match is over: the score, then the reason's and the title's text ids as narrow strings.
class MPMatchFinishedEvent final : public MPEventOf<54> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  int32_t mScore = 0;
  BLString mReason;
  BLString mTitle;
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
