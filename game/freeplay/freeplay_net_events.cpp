/*
 * Carries three results from the host to its clients: a failed incident, a finished incident and
 * the end of the match. Write puts an event's fields into an archive and Read takes them back in
 * the same order, giving null when a field is missing or a text is refused. Receive joins Read and
 * Execute, and Execute hands the values to the running controller. The controller is therefore
 * called only after the whole message has been read. InstallFreeplayResultReceivers connects the
 * three Receive functions to their event types.
 */
#include "game/freeplay/freeplay_net_events.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"

namespace {

// The running controller when this machine takes a results event from the sender: a multiplayer
// client, from the host; null otherwise.
EFreeplay* NetEventsController(int32_t senderSlot) {
  // Sender slot -1 stands for the host. A message from slot 0, or one that arrives where the
  // session kind is not a client's, gives null, and the Execute methods then return false without
  // changing the game.
  if (senderSlot != -1 || !session_kind::IsClient(GetSceneGameSession().GetSessionKind())) return nullptr;
  return EFreeplay::Running();
}

// Takes a text the event read (`read`: whether the read succeeded), refused when the read
// failed or the text is too long.
bool NetEventsTakeText(bool read, const BLString& narrow, BLWString& text, const char* what) {
  // Tested before the length, because after a failed read the text's content means nothing. On
  // either refusal the caller's text stays as it was.
  if (!read) {
    BLConsolePrintf("?%s: the text could not be read", what);
    return false;
  }
  // A text of exactly kMaxText characters still passes. The limit belongs to one event class but
  // holds for the texts of all three messages, and it is measured on the narrow form that travels.
  if (narrow.GetLength() > MPShowFreeplayEventFailedEvent::kMaxText) {
    BLConsolePrintf("?%s: the text is too long", what);
    return false;
  }
  text = narrow.ToWide();
  return true;
}

// A text through the network string table, refused when the read failed or it is too long.
bool NetEventsReadTableText(BLArchive& archive, BLWString& text, const char* what) {
  BLString narrow;
  // Two signs of failure count here: the table's own result and the archive's failure flag. Either
  // one refuses the text.
  const bool read = GetNetStringTable().ReadString(archive, narrow) && !archive.HasFailed();
  return NetEventsTakeText(read, narrow, text, what);
}

// A plain narrow text of the archive, refused likewise.
bool NetEventsReadText(BLArchive& archive, BLWString& text, const char* what) {
  BLString narrow;
  archive.ReadString(narrow);
  // Here the archive's flag alone tells whether the read succeeded.
  return NetEventsTakeText(!archive.HasFailed(), narrow, text, what);
}

// The shared body of the Receive functions. True means that the message could be read, not that it
// had an effect: Execute's result is dropped, so a well-formed message from a sender that Execute
// turns away still gives true.
template <typename Event>
bool NetEventsReceive(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<Event> event = Event::Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 6

MPShowFreeplayEventFailedEvent::MPShowFreeplayEventFailedEvent(const BLWString& textId)
    : MPEvent(MPEventValues{.type = MPE_SHOW_FREEPLAY_EVENT_FAILED, .text = textId}) {}

void MPShowFreeplayEventFailedEvent::Write(BLArchive& archive) const {
  // Written through the string table, so Read has to fetch it through the table as well; the plain
  // text reader would not match this form.
  GetNetStringTable().WriteString(archive, GetTextId().ToNarrow());
}

std::unique_ptr<MPShowFreeplayEventFailedEvent> MPShowFreeplayEventFailedEvent::Read(BLArchive& archive) {
  BLWString textId;
  if (!NetEventsReadTableText(archive, textId, "show freeplay event failed event")) return nullptr;
  return std::make_unique<MPShowFreeplayEventFailedEvent>(textId);
}

bool MPShowFreeplayEventFailedEvent::Execute(int32_t senderSlot) const {
  EFreeplay* controller = NetEventsController(senderSlot);
  if (controller == nullptr) return false;
  controller->ShowEventFailed(GetTextId());
  return true;
}

bool MPShowFreeplayEventFailedEvent::Receive(BLNetArchive& message, int senderSlot) {
  return NetEventsReceive<MPShowFreeplayEventFailedEvent>(message, senderSlot);
}

// ---------------------------------------------------------------------------------------------
// 7

MPFinishFreeplayEvent::MPFinishFreeplayEvent(int32_t eventNumber, bool solved, int32_t points,
                                             const BLWString& typeName)
    : MPEvent(MPEventValues{.type = MPE_FINISH_FREEPLAY_EVENT, .integer = eventNumber, .second = points, .text = typeName}),
      mSolved(solved) {}

// The order and widths are the message's format and must change together with Read. Event 12,
// solved for 300 points, goes out as 12, the byte 1, 300 and then the type name.
void MPFinishFreeplayEvent::Write(BLArchive& archive) const {
  archive.WriteInt32(GetEventNumber());
  archive.WriteUInt8(IsSolved() ? 1 : 0);
  archive.WriteInt32(GetPoints());
  GetNetStringTable().WriteString(archive, GetTypeName().ToNarrow());
}

std::unique_ptr<MPFinishFreeplayEvent> MPFinishFreeplayEvent::Read(BLArchive& archive) {
  int32_t number = 0;
  uint8_t solved = 0;
  int32_t points = 0;
  archive.ReadInt32(number);
  archive.ReadUInt8(solved);
  archive.ReadInt32(points);
  // One test covers the three numbers, and it stands before the table read so that a message cut
  // short here is refused without asking the string table.
  if (archive.HasFailed()) {
    BLConsolePrintf("?finish freeplay event: the message is too short");
    return nullptr;
  }
  BLWString typeName;
  if (!NetEventsReadTableText(archive, typeName, "finish freeplay event")) return nullptr;
  // Any byte other than 0 counts as solved, so 2 reads the same as 1.
  return std::make_unique<MPFinishFreeplayEvent>(number, solved != 0, points, typeName);
}

bool MPFinishFreeplayEvent::Execute(int32_t senderSlot) const {
  EFreeplay* controller = NetEventsController(senderSlot);
  if (controller == nullptr) return false;
  controller->ShowEventResultOnClient(GetEventNumber(), IsSolved(), GetPoints(), GetTypeName());
  return true;
}

bool MPFinishFreeplayEvent::Receive(BLNetArchive& message, int senderSlot) {
  return NetEventsReceive<MPFinishFreeplayEvent>(message, senderSlot);
}

// ---------------------------------------------------------------------------------------------
// 54

MPMatchFinishedEvent::MPMatchFinishedEvent(int32_t score, const BLWString& reason, const BLWString& title)
    : MPEvent(MPEventValues{.type = MPE_MATCH_FINISHED, .integer = score, .text = reason, .secondText = title}) {}

// Both texts go out as plain strings, not through the string table, which is why Read uses
// NetEventsReadText for them. The reason comes before the title.
void MPMatchFinishedEvent::Write(BLArchive& archive) const {
  archive.WriteInt32(GetScore());
  archive.WriteString(GetReason().ToNarrow());
  archive.WriteString(GetTitle().ToNarrow());
}

std::unique_ptr<MPMatchFinishedEvent> MPMatchFinishedEvent::Read(BLArchive& archive) {
  int32_t score = 0;
  archive.ReadInt32(score);
  if (archive.HasFailed()) {
    BLConsolePrintf("?match finished event: the message is too short");
    return nullptr;
  }
  BLWString reason;
  BLWString title;
  // A refused reason ends the read at once, and the title is not tried. Both texts report under
  // the same name on the console.
  if (!NetEventsReadText(archive, reason, "match finished event") ||
      !NetEventsReadText(archive, title, "match finished event"))
    return nullptr;
  return std::make_unique<MPMatchFinishedEvent>(score, reason, title);
}

bool MPMatchFinishedEvent::Execute(int32_t senderSlot) const {
  EFreeplay* controller = NetEventsController(senderSlot);
  if (controller == nullptr) return false;
  // The host's score goes in first, so that it is already in place when FinishFreeplay ends the
  // game with the reason and title.
  controller->SetScore(GetScore());
  controller->FinishFreeplay(GetReason(), GetTitle());
  return true;
}

bool MPMatchFinishedEvent::Receive(BLNetArchive& message, int senderSlot) {
  return NetEventsReceive<MPMatchFinishedEvent>(message, senderSlot);
}

// Installing replaces whatever receivers the three event types had, and they are not remembered.
// Removing leaves a type without a receiver instead of restoring an earlier one.
void InstallFreeplayResultReceivers(bool install) {
  if (install) {
    SetNetEventReceiver(MPE_SHOW_FREEPLAY_EVENT_FAILED, &MPShowFreeplayEventFailedEvent::Receive);
    SetNetEventReceiver(MPE_FINISH_FREEPLAY_EVENT, &MPFinishFreeplayEvent::Receive);
    SetNetEventReceiver(MPE_MATCH_FINISHED, &MPMatchFinishedEvent::Receive);
    return;
  }
  // Each type is cleared only while it still holds the function installed here, so a receiver that
  // someone else has set since then stays. The three types are tested separately, since just one
  // of them may have been replaced.
  if (GetNetEventReceiver(MPE_SHOW_FREEPLAY_EVENT_FAILED) == &MPShowFreeplayEventFailedEvent::Receive)
    SetNetEventReceiver(MPE_SHOW_FREEPLAY_EVENT_FAILED, nullptr);
  if (GetNetEventReceiver(MPE_FINISH_FREEPLAY_EVENT) == &MPFinishFreeplayEvent::Receive)
    SetNetEventReceiver(MPE_FINISH_FREEPLAY_EVENT, nullptr);
  if (GetNetEventReceiver(MPE_MATCH_FINISHED) == &MPMatchFinishedEvent::Receive)
    SetNetEventReceiver(MPE_MATCH_FINISHED, nullptr);
}
