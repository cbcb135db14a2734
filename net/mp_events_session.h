// Multiplayer events of joining, the lobby and the match start, and of timing, synchronisation
// and the active player (net/mp_event.h). Defaults are the values after CreateMPEvent.
#pragma once

#include "net/mp_event.h"

namespace Net {

// --- Joining, lobby and match start ---

// Host to the new client: its player index 1 to 3.
class MPSetClientIdEvent final : public MPEventOf<0> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPlayer = 1;
};

// Client to host: the join request.
class MPHelloEvent final : public MPEventOf<66> {
 public:
  void Fields(MPFields& fields) override;
  BLWString mPlayerName;
  BLWString mPassword;
  BLWString mModName;
  uint32_t mContentValues[3] = {0, 0, 0};  // one per game mode
  BLString mVersionMajor;
  BLString mVersionMinor;
  BLString mVersionType;
};

// Host to one client: why it is sent away (a text identifier).
class MPDisconnectionReasonEvent final : public MPEventOf<67> {
 public:
  void Fields(MPFields& fields) override;
  BLString mReason;
};

// Host to clients: one lobby row; the name and ready flag travel only for an occupied row.
class MPLobbyAnnouncementEvent final : public MPEventOf<68> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPlayer = -1;
  bool mOccupied = false;
  BLWString mPlayerName;
  bool mReady = false;
};

class MPLobbyServerNameEvent final : public MPEventOf<69> {
 public:
  void Fields(MPFields& fields) override;
  BLWString mServerName;
};

// Client to host (sender stamped).
class MPLobbyReadyStateEvent final : public MPEventOf<70> {
 public:
  void Fields(MPFields& fields) override;
  bool mReady = false;
};

class MPLoadMapEvent final : public MPEventOf<71> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mStartKind = -1;
  int32_t mPlayerCount = 0;  // the host included, at most 4
  BLWString mMapName;
};

class MPMapLoadedEvent final : public MPEventOf<72> {};
class MPStartMatchEvent final : public MPEventOf<73> {};

// Host to clients: a player left; the text identifier formatted with that player's name.
class MPOnPlayerDisconnectedEvent final : public MPEventOf<27> {
 public:
  void Fields(MPFields& fields) override;
  BLString mTextId;
  int32_t mPlayer = 0;
};

// --- Timing, synchronisation and the active player ---

// Host to clients: the host's game-clock time and every player's ping in milliseconds.
class MPPingEvent final : public MPEventOf<13> {
 public:
  void Fields(MPFields& fields) override;
  double mTimeStamp = 0.0;
  uint16_t mPings[4] = {0, 0, 0, 0};
};

// Client to host: the time stamp of the ping it answers.
class MPAckPingEvent final : public MPEventOf<14> {
 public:
  void Fields(MPFields& fields) override;
  double mTimeStamp = 0.0;
};

// Host to clients: the scene's time of day.
class MPUpdateSceneTimeEvent final : public MPEventOf<22> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mHours = 0;
  int32_t mMinutes = 0;
  int32_t mSeconds = 0;
};

class MPSetActivePlayerEvent final : public MPEventOf<51> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPlayer = 0;  // -1: none
};

class MPNextActivePlayerEvent final : public MPEventOf<52> {};

class MPChangeSpeedEvent final : public MPEventOf<53> {
 public:
  void Fields(MPFields& fields) override;
  float mSpeed = 0.0f;
};

// Host to clients: the host's tick counter (mValue).
class MPSyncEvent final : public MPEventAs<MPValueEvent, 84> {};

class MPNetworkPausedEvent final : public MPEventOf<89> {};
class MPNetworkResumedEvent final : public MPEventOf<90> {};

// Diagnostic events without a producer: a time value (mValue).
class MPDummyEvent final : public MPEventAs<MPValueEvent, 101> {};
class MPDummyEvent2 final : public MPEventAs<MPValueEvent, 102> {};

}  // namespace Net
