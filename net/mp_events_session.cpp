// Fields of the joining, lobby, match start and timing events, and of the shared bases.
#include "net/mp_events_session.h"

namespace Net {

// The derived identifier events differ only in their event number, so a field added here changes
// the message of each of them.
void MPIdEvent::Fields(MPFields& f) { f.Int32(mId); }
void MPValueEvent::Fields(MPFields& f) { f.Int32(mValue); }

// The server's slot 0 is player 1 and slot 2 is player 3, so 0 and 4 are out of range.
void MPSetClientIdEvent::Fields(MPFields& f) { f.Int32(mPlayer, 1, 3); }

void MPHelloEvent::Fields(MPFields& f) {
  f.WString(mPlayerName, kMPNameChars);
  f.WString(mPassword, kMPTextChars);
  f.WString(mModName, kMPTextChars);
  // No count travels with the values, so both ends must agree on the array's length and order.
  for (uint32_t& value : mContentValues) f.UInt32(value);
  f.String(mVersionMajor, kMPTextChars);
  f.String(mVersionMinor, kMPTextChars);
  f.String(mVersionType, kMPTextChars);
}

void MPDisconnectionReasonEvent::Fields(MPFields& f) { f.String(mReason, kMPTextChars); }

void MPLobbyAnnouncementEvent::Fields(MPFields& f) {
  f.Player(mPlayer, false);
  f.Bool(mOccupied);
  // The flag has just been written or read, so both directions stop at the same place. Reading an
  // empty row leaves the name and ready flag as they were.
  if (!mOccupied) return;
  f.WString(mPlayerName, kMPNameChars);
  f.Bool(mReady);
}

void MPLobbyServerNameEvent::Fields(MPFields& f) { f.WString(mServerName, kMPTextChars); }
void MPLobbyReadyStateEvent::Fields(MPFields& f) { f.Bool(mReady); }

void MPLoadMapEvent::Fields(MPFields& f) {
  f.Int32(mStartKind);
  f.Int32(mPlayerCount, 0, 4);
  f.WString(mMapName, kMPTextChars);
}

void MPOnPlayerDisconnectedEvent::Fields(MPFields& f) {
  f.String(mTextId, kMPTextChars);
  f.Player(mPlayer, false);
}

void MPPingEvent::Fields(MPFields& f) {
  f.Double(mTimeStamp);
  // Four values in player order, again without a count.
  for (uint16_t& ping : mPings) f.UInt16(ping);
}

void MPAckPingEvent::Fields(MPFields& f) { f.Double(mTimeStamp); }

void MPUpdateSceneTimeEvent::Fields(MPFields& f) {
  f.Int32(mHours, 0, 23);
  f.Int32(mMinutes, 0, 59);
  f.Int32(mSeconds, 0, 59);
}

void MPSetActivePlayerEvent::Fields(MPFields& f) { f.Player(mPlayer, true); }

void MPChangeSpeedEvent::Fields(MPFields& f) {
  f.Float(mSpeed);
  // Only a received speed is checked, and only when its read succeeded: 0 is accepted, -0.5 is
  // refused.
  if (f.IsReading() && f.Ok() && mSpeed < 0.0f) f.Refuse();
}

}  // namespace Net
