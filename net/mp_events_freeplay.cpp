// Fields of the freeplay, vehicle-list and score events.
#include "net/mp_events_freeplay.h"

namespace Net {

// One function serves both directions, so the order of the calls is the wire order for reading and
// writing alike.
void MPShowFreeplayEvent::Fields(MPFields& f) {
  f.Int32(mEventNumber);
  f.Int32(mObjectId);
  eng::Vec3 place = eng::Xyz(mPlace);
  f.Vec3(place);
  // Just a successful read writes back, with the unsent fourth component restored: (3, 4, 5)
  // arrives as (3, 4, 5, 1). When writing, the member stays untouched.
  if (f.IsReading() && f.Ok()) mPlace = eng::Vec4{place.x, place.y, place.z, 1.0f};
  f.Registry(mTextId, kMPTextChars);
}

bool MPShowFreeplayEvent::Read(BLNetArchive& archive) {
  // Fields may already have stored the number and the object before a later field fails, hence the
  // reset below.
  if (MPEvent::Read(archive)) return true;
  mEventNumber = 0;
  mObjectId = 0;
  // The fourth component goes back to 1.0, not 0, to match the member's initial value.
  mPlace = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  mTextId = BLWString();
  return false;
}

void MPShowFreeplayEventFailedEvent::Fields(MPFields& f) { f.Registry(mTextId, kMPTextChars); }

bool MPShowFreeplayEventFailedEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mTextId = BLWString();
  return false;
}

void MPFinishFreeplayEvent::Fields(MPFields& f) {
  f.Int32(mEventNumber);
  // The bool travels through a local byte, so that a received value can be checked before it
  // becomes a bool.
  uint8_t solved = mSolved ? 1 : 0;
  f.UInt8(solved);
  if (f.IsReading() && f.Ok()) {
    // Only 0 and 1 are a solved byte.
    if (solved > 1) f.Refuse();
    // A byte of 2 is refused above and leaves false here.
    mSolved = solved == 1;
  }
  f.Int32(mPoints);
  f.Registry(mTypeName, kMPTextChars);
}

bool MPFinishFreeplayEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mEventNumber = 0;
  mSolved = false;
  mPoints = 0;
  mTypeName = BLWString();
  return false;
}

void MPFreeplayMusicLevel::Fields(MPFields& f) { f.Float(mLevel); }

bool MPFreeplayMusicLevel::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mLevel = 0.0f;
  return false;
}

// Fields is inherited from MPValueEvent; this class adds just the reset after a failed read.
bool MPFreeplayMoneyLeft::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mValue = 0;
  return false;
}

void MPFreeplayScore::Fields(MPFields& f) {
  f.Int32(mTotal);
  f.Int32(mPoints);
  f.Registry(mTextId, kMPTextChars);
}

bool MPFreeplayScore::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mTotal = 0;
  mPoints = 0;
  mTextId = BLWString();
  return false;
}

// The reason comes before the title. Both are strings, so swapping them on one side would go
// unnoticed by the types.
void MPMatchFinishedEvent::Fields(MPFields& f) {
  f.Int32(mScore);
  f.String(mReason, kMPTextChars);
  f.String(mTitle, kMPTextChars);
}

bool MPMatchFinishedEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mScore = 0;
  mReason = BLString();
  mTitle = BLString();
  return false;
}

// Shared by the five vehicle list events, 61 to 65, which differ in their identifier alone.
void MPVehicleListEvent::Fields(MPFields& f) {
  f.Registry(mList, kMPTextChars);
  f.Int32(mEntry);
}

void MPReportAwardsEvent::Fields(MPFields& f) {
  f.Player(mPlayer, false);
  // The lower bound of 0 keeps negative star counts out of the accepted range.
  f.Int32(mStars, 0, INT32_MAX);
}

void MPReportAwardReceptionEvent::Fields(MPFields& f) { f.Player(mPlayer, false); }

void MPPublishScoreEvent::Fields(MPFields& f) { f.String(mScoreText, kMPTextChars); }

}  // namespace Net
