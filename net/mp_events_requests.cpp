// Fields of the request, selection and chat events.
#include "net/mp_events_requests.h"

namespace Net {

// One Fields body both writes and reads, so the order of the calls is the message's layout. Host
// and clients must change it together.
void MPCommandEvent::Fields(MPFields& f) {
  f.String(mCommand, kMPTextChars);
  f.Int32(mTargetId);
  f.Vec3(mPosition);
  f.Int32(mParameter);
}

void MPSelectionChangedEvent::Fields(MPFields& f) {
  // The count is checked against the cap and the bits left before anything is allocated.
  int32_t count = static_cast<int32_t>(mObjectIds.size());
  // With 32 bits for each identifier, a count of 5 needs at least 160 bits still unread.
  f.Count(count, kMPSelectionEntries, 32);
  if (!f.Ok()) return;
  // The loop below runs over the vector's own elements, so a read must give it the received length
  // first.
  if (f.IsReading()) mObjectIds.assign(static_cast<size_t>(count), -1);
  for (int32_t& id : mObjectIds) f.Int32(id);
}

void MPOrderEvent::Fields(MPFields& f) {
  f.Int32(mValue1);
  f.Int32(mValue2);
  f.Float(mTime);
  f.Float(mSpeed);
  f.Int32(mCost);
  f.WString(mPrototype, kMPTextChars);
  uint32_t count = static_cast<uint32_t>(mNames.size());
  f.Count(count, kMPOrderNames, 32);
  // A refused count must not reach the assign below, which would size the vector from it.
  if (!f.Ok()) return;
  if (f.IsReading()) mNames.assign(count, BLWString());
  for (BLWString& name : mNames) f.WString(name, kMPTextChars);
  f.Bool(mFlag);
  f.Vec3(mPosition);
  f.Int32(mValue3);
  // Starting at false makes every written order say that no object follows. Only a read can turn
  // it true, and the order is then refused because nothing here could take the object's data.
  bool hasObject = false;
  f.Bool(hasObject);
  if (hasObject) f.Refuse();
}

void MPPositionEvent::Fields(MPFields& f) { f.Vec3(mPosition); }

void MPVehicleRequestEvent::Fields(MPFields& f) {
  f.WString(mList, kMPTextChars);
  f.Int32(mEntry);
}

void MPReportChatEvent::Fields(MPFields& f) { f.WString(mText, kMPChatChars); }

void MPChatEvent::Fields(MPFields& f) {
  f.WString(mSenderName, kMPNameChars);
  f.WString(mText, kMPChatChars);
}

void MPLeaveCarEvent::Fields(MPFields& f) {
  f.Int32(mPersonId);
  f.Float(mWaitSeconds);
}

void MPReportRadarPingEvent::Fields(MPFields& f) {
  f.Float(mX);
  f.Float(mY);
}

void MPAddRadarPingEvent::Fields(MPFields& f) {
  f.Float(mX);
  f.Float(mY);
  f.Player(mPlayer, true);
}

void MPAddToSelectionHintEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.Int32(mSecondId);
}

}  // namespace Net
