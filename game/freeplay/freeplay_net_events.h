// The results' network events, sent by a host that has peers to its clients:
// MPShowFreeplayEventFailedEvent (type 6) with the failed event's text id,
// MPFinishFreeplayEvent (type 7) with an event's number, its end, its points and its type name,
// and MPMatchFinishedEvent (type 54) with the score and the end's reason and title text ids. They
// come from a peer: their readers are bounded (texts of at most kMaxText characters, a short
// message fails the read), and they are executed only by a multiplayer client, only when the host
// sent them and only while a freeplay controller runs. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "game/session/session_network.h"

class BLArchive;
class BLNetArchive;

inline constexpr int32_t MPE_SHOW_FREEPLAY_EVENT_FAILED = 6;
inline constexpr int32_t MPE_FINISH_FREEPLAY_EVENT = 7;
inline constexpr int32_t MPE_MATCH_FINISHED = 54;

class MPShowFreeplayEventFailedEvent final : public MPEvent {
 public:
  // The longest text id or type name a message may carry.
  static constexpr int32_t kMaxText = 256;

  explicit MPShowFreeplayEventFailedEvent(const BLWString& textId);
  const BLWString& GetTextId() const { return GetValues().text; }

  // The text id through the network string table.
  void Write(BLArchive& archive) const override;
  // Null for a short or failed message or a text that is too long.
  static std::unique_ptr<MPShowFreeplayEventFailedEvent> Read(BLArchive& archive);
  // On a client, from the host: the controller's failure message (EFreeplay::ShowEventFailed);
  // nothing is sent on. Anywhere else nothing; answers whether it was taken.
  bool Execute(int32_t senderSlot) const;
  static bool Receive(BLNetArchive& message, int senderSlot);
};

class MPFinishFreeplayEvent final : public MPEvent {
 public:
  MPFinishFreeplayEvent(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName);
  int32_t GetEventNumber() const { return GetValues().integer; }
  bool IsSolved() const { return mSolved; }
  int32_t GetPoints() const { return GetValues().second; }
  const BLWString& GetTypeName() const { return GetValues().text; }

  // The event number, the solved byte, the points, the type name through the string table.
  void Write(BLArchive& archive) const override;
  static std::unique_ptr<MPFinishFreeplayEvent> Read(BLArchive& archive);
  // On a client, from the host: EFreeplay::ShowEventResultOnClient.
  bool Execute(int32_t senderSlot) const;
  static bool Receive(BLNetArchive& message, int senderSlot);

 private:
  bool mSolved = false;
};

class MPMatchFinishedEvent final : public MPEvent {
 public:
  MPMatchFinishedEvent(int32_t score, const BLWString& reason, const BLWString& title);
  int32_t GetScore() const { return GetValues().integer; }
  const BLWString& GetReason() const { return GetValues().text; }
  const BLWString& GetTitle() const { return GetValues().secondText; }

  // The score, then the reason's and the title's text ids as narrow strings.
  void Write(BLArchive& archive) const override;
  static std::unique_ptr<MPMatchFinishedEvent> Read(BLArchive& archive);
  // On a client, from the host: the controller takes the score and ends the game
  // (EFreeplay::FinishFreeplay with the reason and the title).
  bool Execute(int32_t senderSlot) const;
  static bool Receive(BLNetArchive& message, int senderSlot);
};

// Installs the receivers of types 6, 7 and 54 (false removes them when they are these).
void InstallFreeplayResultReceivers(bool install);
