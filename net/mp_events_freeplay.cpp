// Fields of the freeplay, vehicle-list and score events.
#include "net/mp_events_freeplay.h"

namespace Net {

void MPShowFreeplayEvent::Fields(MPFields& f) {
  f.Int32(mKey);
  f.Int32(mObjectId);
  f.Vec3(mPosition);
  f.Registry(mTypeName, kMPTextChars);
}

void MPShowFreeplayEventFailedEvent::Fields(MPFields& f) { f.Registry(mTypeName, kMPTextChars); }

void MPFinishFreeplayEvent::Fields(MPFields& f) {
  f.Int32(mKey);
  f.Bool(mSolved);
  f.Int32(mPoints);
  f.Registry(mTextId, kMPTextChars);
}

void MPFreeplayMusicLevel::Fields(MPFields& f) { f.Float(mLevel); }

void MPFreeplayScore::Fields(MPFields& f) {
  f.Int32(mTotal);
  f.Int32(mPoints);
  f.Registry(mTypeName, kMPTextChars);
}

void MPMatchFinishedEvent::Fields(MPFields& f) {
  f.Int32(mTotal);
  f.WString(mResultId, kMPTextChars);
  f.WString(mReasonId, kMPTextChars);
}

void MPVehicleListEvent::Fields(MPFields& f) {
  f.Registry(mList, kMPTextChars);
  f.Int32(mEntry);
}

void MPReportAwardsEvent::Fields(MPFields& f) {
  f.Player(mPlayer, false);
  f.Int32(mStars, 0, INT32_MAX);
}

void MPReportAwardReceptionEvent::Fields(MPFields& f) { f.Player(mPlayer, false); }

void MPPublishScoreEvent::Fields(MPFields& f) { f.String(mScoreText, kMPTextChars); }

}  // namespace Net
