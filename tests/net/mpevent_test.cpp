// The multiplayer events: every type round-trips through a queue and the receive loop with its
// name, identifier and sender, the factory's bounds, the order of execution, the wire forms of
// the multiplayer value kinds, the cost of repeated registry strings, the queues' ownership, and
// hostile messages that stop the loop before anything after them runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/mp_event.h"
#include "net/mp_events_freeplay.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace mpevent_test {

using namespace Net;

// The class names by identifier, as the protocol names them.
const char* const kNames[kMPEventTypes] = {
    "MPSetClientIdEvent", "MPObjectDataEvent", "MPCreateObjectEvent", "MPCreateActorEvent",
    "MPRemoveObjectEvent", "MPShowFreeplayEvent", "MPShowFreeplayEventFailedEvent", "MPFinishFreeplayEvent",
    "MPCommandEvent", "MPSelectionChangedEvent", "MPOrderEvent", "MPAckOrderEvent", "MPCameraMovedEvent",
    "MPPingEvent", "MPAckPingEvent", "MPGameMessageEvent", "MPPlaySample2dEvent", "MPPlaySample3dEvent",
    "MPPlaySample3dByRefEvent", "MPPlaySample3dAndReplaceEvent", "MPStopSampleEvent", "MPPlaySupervisorVideo",
    "MPUpdateSceneTimeEvent", "MPStartCamShakeEvent", "MPFreeplayMusicLevel", "MPFreeplayMoneyLeft",
    "MPFreeplayScore", "MPOnPlayerDisconnectedEvent", "MPEnablePhysicsEvent", "MPDisablePhysicsEvent",
    "MPFreezePhysicsEvent", "MPUnfreezePhysicsEvent", "MPApplyForceEvent", "MPApplyBodyForceEvent",
    "MPStartParticleEffectEvent", "MPStopParticleEffectEvent", "MPPlayDLKBasketAnimEvent",
    "MPStartTFMBUploadEvent", "MPStartTFMBUnloadEvent", "MPAbortTFMBUploadEvent", "MPAbortTFMBUnloadEvent",
    "MPStartTRLUploadEvent", "MPStartTRLUnloadEvent", "MPAbortTRLUploadEvent", "MPAbortTRLUnloadEvent",
    "MPChangeModelAsfEvent", "MPStartHeliDustEffectEvent", "MPPlayAnimOpenDoorEvent", "MPPlayAnimCloseDoorEvent",
    "MPAddRifleToGetawayCarEvent", "MPPlayRwLightAnimationEvent", "MPSetActivePlayerEvent",
    "MPNextActivePlayerEvent", "MPChangeSpeedEvent", "MPMatchFinishedEvent", "MPExplodeVehicleEvent",
    "MPAddFirehoseEvent", "MPRemoveFirehoseEvent", "MPReportCommandPosEvent", "MPBuyVehicleEvent",
    "MPSellVehicleEvent", "MPVehicleOrderedEvent", "MPVehicleReturnedEvent", "MPVehicleRemoveDestroyedEvent",
    "MPVehicleBoughtEvent", "MPVehicleSoldEvent", "MPHelloEvent", "MPDisconnectionReasonEvent",
    "MPLobbyAnnouncementEvent", "MPLobbyServerNameEvent", "MPLobbyReadyStateEvent", "MPLoadMapEvent",
    "MPMapLoadedEvent", "MPStartMatchEvent", "MPChangePrototypeEvent", "MPReportChatEvent", "MPChatEvent",
    "MPChangeWeatherEvent", "MPEnableSpecialWeatherEvent", "MPRunParticleEffectEvent",
    "MPRemoveParticleEffectEvent", "MPAddBloodspotEvent", "MPAttachSoundEvent", "MPUnattachSoundEvent",
    "MPSyncEvent", "MPReportAwardsEvent", "MPReportAwardReceptionEvent", "MPPublishScoreEvent",
    "MPScoreNotPublished", "MPNetworkPausedEvent", "MPNetworkResumedEvent", "MPLeaveCarEvent",
    "MPReportRadarPingEvent", "MPAddRadarPingEvent", "MPRemoveFromSelectionEvent", "MPAddToSelectionHintEvent",
    "MPPauseParticleEffectEvent", "MPResumeParticleEffectEvent", "MPPlayAnimOpenDoorByNameEvent",
    "MPPlayAnimCloseDoorByNameEvent", "MPChildEnabledEvent", "MPDummyEvent", "MPDummyEvent2"};

// The types a client sends, whose sender the receive loop stamps, and the diagnostic one.
const std::set<int32_t> kSenderTypes = {8, 9, 10, 12, 14, 52, 58, 59, 60, 66, 70, 72, 75, 89, 90, 91, 92, 102};
const std::set<int32_t> kNoProducer = {30, 31, 101, 102};

// What the handlers saw.
struct Seen {
  // The type and sender are copied out because the event itself is only lent to the handler for
  // the length of the call.
  int32_t type;
  int32_t sender;
  std::vector<uint8_t> bits;  // the event written again into a fresh table
};
// Handlers are plain functions without a context argument, so the running test is reached through
// these two pointers. SetUp points the first at the fixture's list, a test may set the second, and
// TearDown clears both.
std::vector<Seen>* gSeen = nullptr;
std::function<void(MPEvent&)>* gOnExecute = nullptr;

std::vector<uint8_t> MessageBytes(const BLNetArchive& a) {
  std::vector<uint8_t> out((a.GetStream().GetBitLength() + 7) / 8);
  a.CopyBytes(out.data(), static_cast<int>(out.size()));
  // The last byte holds the bit count modulo 8. Without it, 33 bits and 40 bits padded with zeros
  // would both be the same five bytes and compare equal.
  out.push_back(static_cast<uint8_t>(a.GetStream().GetBitLength() % 8));
  return out;
}

// The event's fields written with a table of its own (registry strings in full).
std::vector<uint8_t> FreshBits(MPEvent& event) {
  // A registry string is written in full the first time and as an index afterwards, so its form
  // depends on the table in use. A new table for each call makes the result depend on the event
  // alone, which lets two events be compared wherever they came from.
  NetStringTable& installed = GetNetStringTable();
  NetStringRegistry fresh;
  fresh.Install();
  BLNetArchive out;
  event.Write(out);
  // Put back before returning, since the local table is destroyed here and must not stay
  // installed. Record calls this in the middle of the receive loop, which then carries on with the
  // receiver's table.
  SetNetStringTable(&installed);
  return MessageBytes(out);
}

void Record(MPEvent& event) {
  // Writing the event again turns its fields into bytes, so tests can compare events of every type
  // without knowing their members.
  if (gSeen != nullptr) gSeen->push_back({event.GetType(), event.GetSender(), FreshBits(event)});
  if (gOnExecute != nullptr) (*gOnExecute)(event);
}

class MPEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One recorder serves all types. A test that needs an event without a handler takes it out
    // again afterwards.
    for (int32_t t = 0; t < kMPEventTypes; ++t) SetMPEventHandler(t, &Record);
    gSeen = &mSeen;
    mSender.Install();
  }
  void TearDown() override {
    for (int32_t t = 0; t < kMPEventTypes; ++t) SetMPEventHandler(t, nullptr);
    gSeen = nullptr;
    // It may point to a function object local to the test body, which no longer exists at this
    // point.
    gOnExecute = nullptr;
    SetNetStringTable(nullptr);
  }
  // Reads a message as the receiving end, with the receiver's own string table.
  MPReceiveResult Receive(BLNetArchive& message, int32_t senderSlot) {
    // The table is a global, so one process plays both ends by switching it. An index in the
    // message resolves only if the receiver learned the text from the message, not because the
    // sender knew it.
    mReceiver.Install();
    // Reads from an archive built on the message's stream, leaving the caller's archive as the
    // sender wrote it.
    BLNetArchive in(message.GetStream());
    const MPReceiveResult result = MPReceivePacket(in, senderSlot);
    // Back to the sending end, so that whatever the test writes next uses the sender's table.
    mSender.Install();
    return result;
  }
  std::vector<int32_t> SeenTypes() const {
    std::vector<int32_t> types;
    for (const Seen& s : mSeen) types.push_back(s.type);
    return types;
  }

  // The two ends of the connection. They live as long as the test, so what each has learned
  // carries over between calls of Receive.
  NetStringRegistry mSender;
  NetStringRegistry mReceiver;
  std::vector<Seen> mSeen;
};

// Values other than the defaults for every field of an event, distinct per type.
void Fill(MPEvent& e) {
  // The type is mixed into most values, so an event read back as a neighbouring type with the same
  // layout still shows a difference. Type 17, for example, gets "text17", "wide17" and an x of
  // 18.5.
  const int32_t t = e.GetType();
  const BLString text = BLString(("text" + std::to_string(t)).c_str());
  const BLWString wide = BLString(("wide" + std::to_string(t)).c_str()).ToWide();
  const eng::Vec3 v{1.5f + static_cast<float>(t), -2.0f, 3.25f};
  // Fractions with exact binary forms. It is not of unit length, so a reader that normalised it
  // would change the bits and fail the comparison.
  const eng::Vec4 q{0.5f, -0.5f, 0.25f, 0.75f};
  // Types that share a layout derive from a common class, and the casts fill them in one place.
  // The switch further down adds the fields a type has of its own; the two parts do not exclude
  // each other.
  if (auto* x = dynamic_cast<MPIdEvent*>(&e)) x->mId = 1000 + t;
  if (auto* x = dynamic_cast<MPValueEvent*>(&e)) x->mValue = -77 - t;
  if (auto* x = dynamic_cast<MPObjectPrototypeEvent*>(&e)) {
    x->mObjectId = 40 + t;
    x->mPrototype = text;
  }
  if (auto* x = dynamic_cast<MPObjectTransformEvent*>(&e)) {
    x->mObjectId = 50 + t;
    x->mPosition = v;
    x->mRotation = q;
  }
  if (auto* x = dynamic_cast<MPVehiclePairEvent*>(&e)) {
    x->mVehicleId = 60 + t;
    x->mOtherId = 61 + t;
  }
  if (auto* x = dynamic_cast<MPDoorEvent*>(&e)) {
    x->mVehicleId = 70 + t;
    x->mDoorType = 3;
    x->mValue = 0.5f;
    x->mPersonId = 71 + t;
  }
  if (auto* x = dynamic_cast<MPDoorByNameEvent*>(&e)) {
    x->mVehicleId = 80 + t;
    x->mDoorName = wide;
    x->mValue = 0.25f;
    x->mPersonId = 81 + t;
  }
  if (auto* x = dynamic_cast<MPPositionEvent*>(&e)) x->mPosition = v;
  if (auto* x = dynamic_cast<MPVehicleRequestEvent*>(&e)) {
    x->mList = wide;
    x->mEntry = 4;
  }
  if (auto* x = dynamic_cast<MPVehicleListEvent*>(&e)) {
    x->mList = text;
    x->mEntry = 5;
  }
  if (auto* x = dynamic_cast<MPObjectSoundEvent*>(&e)) {
    x->mObjectId = 90 + t;
    // Twice the type keeps the handle even, as an odd sound handle is rejected as a bad field. The
    // other handles in this function are even for the same reason.
    x->mHandle = 2 * t;
  }
  switch (t) {
    case 0: static_cast<MPSetClientIdEvent&>(e).mPlayer = 3; break;
    case 1: static_cast<MPObjectDataEvent&>(e).mBlock = {1, 2, 3, 250}; break;
    case 3: {
      auto& x = static_cast<MPCreateActorEvent&>(e);
      // A single bit, because a kind with two bits set, such as 0x6, is refused on reading.
      x.mKind = 0x40;
      x.mActorId = 12;
      x.mHighRange = true;
      break;
    }
    case 5: {
      auto& x = static_cast<MPShowFreeplayEvent&>(e);
      x.mEventNumber = 1000004;
      x.mObjectId = 9;
      // The place has four components, but the wire carries a vector of three, as the type's entry
      // in the kind table shows. The fourth value is therefore not covered by the round trip.
      x.mPlace = eng::Vec4{v.x, v.y, v.z, 1.0f};
      x.mTextId = wide;
      break;
    }
    case 6: static_cast<MPShowFreeplayEventFailedEvent&>(e).mTextId = wide; break;
    case 7: {
      auto& x = static_cast<MPFinishFreeplayEvent&>(e);
      x.mEventNumber = 8;
      // Although it is a flag, this travels as a whole uint8 between two int32 values and not as a
      // single bit.
      x.mSolved = true;
      x.mPoints = 50;
      x.mTypeName = wide;
      break;
    }
    case 8: {
      auto& x = static_cast<MPCommandEvent&>(e);
      x.mCommand = text;
      x.mTargetId = 31;
      x.mPosition = v;
      x.mParameter = 2;
      break;
    }
    case 9: static_cast<MPSelectionChangedEvent&>(e).mObjectIds = {4, 8, 15}; break;
    case 10: {
      auto& x = static_cast<MPOrderEvent&>(e);
      x.mValue1 = 1;
      x.mValue2 = 2;
      x.mTime = 30.0f;
      x.mSpeed = 12.5f;
      x.mCost = 4200;
      x.mPrototype = wide;
      x.mNames = {BLString("crew1").ToWide(), BLString("crew2").ToWide()};
      x.mFlag = true;
      x.mPosition = v;
      // One more bool follows on the wire and is left at its default. It announces an object
      // carried with the order, and a message that sets it is refused.
      x.mValue3 = 3;
      break;
    }
    case 13: {
      auto& x = static_cast<MPPingEvent&>(e);
      x.mTimeStamp = 123.456;
      // The pings travel as uint16; 0 and 65535 are the two ends of that range.
      x.mPings[0] = 0;
      x.mPings[1] = 123;
      x.mPings[2] = 65535;
      x.mPings[3] = 7;
      break;
    }
    case 14: static_cast<MPAckPingEvent&>(e).mTimeStamp = -0.125; break;
    case 15: {
      auto& x = static_cast<MPGameMessageEvent&>(e);
      x.mPlayer = 2;
      // Sent as an int8, unlike the player indices of other events, which take an int32.
      x.mColor = BLColor(10, 20, 30, 40);
      x.mTextId = text;
      break;
    }
    case 16: {
      auto& x = static_cast<MPPlaySample2dEvent&>(e);
      x.mFile = text;
      x.mLoop = true;
      x.mHandle = 16;
      break;
    }
    case 17: {
      auto& x = static_cast<MPPlaySample3dEvent&>(e);
      x.mFile = text;
      x.mPosition = v;
      x.mLoop = true;
      x.mHandle = 18;
      break;
    }
    case 18: {
      auto& x = static_cast<MPPlaySample3dByRefEvent&>(e);
      x.mHandle = 20;
      x.mPosition = v;
      x.mLoop = true;
      break;
    }
    case 19: {
      auto& x = static_cast<MPPlaySample3dAndReplaceEvent&>(e);
      x.mFile = text;
      x.mFollowUpFile = "follow.wav";
      x.mPosition = v;
      x.mHandle = 22;
      break;
    }
    case 20: static_cast<MPStopSampleEvent&>(e).mHandle = 24; break;
    case 21: {
      auto& x = static_cast<MPPlaySupervisorVideo&>(e);
      x.mVideo = text;
      x.mVoice = "voice.ogg";
      break;
    }
    case 22: {
      auto& x = static_cast<MPUpdateSceneTimeEvent&>(e);
      x.mHours = 23;
      x.mMinutes = 59;
      x.mSeconds = 30;
      break;
    }
    case 23: {
      auto& x = static_cast<MPStartCamShakeEvent&>(e);
      x.mStrength = 2.0f;
      x.mDuration = 1.5f;
      break;
    }
    case 24: static_cast<MPFreeplayMusicLevel&>(e).mLevel = 0.7f; break;
    case 26: {
      auto& x = static_cast<MPFreeplayScore&>(e);
      x.mTotal = 1500;
      x.mPoints = 50;
      x.mTextId = wide;
      break;
    }
    case 27: {
      auto& x = static_cast<MPOnPlayerDisconnectedEvent&>(e);
      x.mTextId = "ID_MULTIPLAY_LEAVE";
      x.mPlayer = 2;
      break;
    }
    case 32: {
      auto& x = static_cast<MPApplyForceEvent&>(e);
      x.mObjectId = 5;
      x.mForce = v;
      break;
    }
    case 33: {
      auto& x = static_cast<MPApplyBodyForceEvent&>(e);
      x.mObjectId = 6;
      // A small index, since the reader checks its range: 5000 is turned down.
      x.mBody = 3;
      x.mForce = v;
      x.mPoint = eng::Vec3{-1.0f, -2.0f, -3.0f};
      break;
    }
    case 36: {
      auto& x = static_cast<MPPlayDLKBasketAnimEvent&>(e);
      x.mVehicleId = 7;
      x.mAnimation = text;
      break;
    }
    case 45: {
      auto& x = static_cast<MPChangeModelAsfEvent&>(e);
      x.mVehicleId = 8;
      x.mAlternative = true;
      break;
    }
    case 50: {
      auto& x = static_cast<MPPlayRwLightAnimationEvent&>(e);
      x.mVehicleId = 9;
      x.mState = 1;
      break;
    }
    // Minus one is a legal value here, so this also checks that the sign survives.
    case 51: static_cast<MPSetActivePlayerEvent&>(e).mPlayer = -1; break;
    case 53: static_cast<MPChangeSpeedEvent&>(e).mSpeed = 0.001f; break;
    case 54: {
      auto& x = static_cast<MPMatchFinishedEvent&>(e);
      x.mScore = 9000;
      x.mReason = text;
      x.mTitle = BLString("ID_CHALLENGE_LOST_CONTROL");
      break;
    }
    case 56: {
      auto& x = static_cast<MPAddFirehoseEvent&>(e);
      x.mPersonId = 1;
      x.mObjectId = 2;
      x.mHoseId = 3;
      break;
    }
    case 66: {
      auto& x = static_cast<MPHelloEvent&>(e);
      // A character above 127 shows that the conversion to wide text and the wire form are not
      // limited to ASCII.
      x.mPlayerName = BLString("Player\xe9").ToWide();
      x.mPassword = wide;
      x.mModName = BLString("mod").ToWide();
      x.mContentValues[0] = 1;
      // Sets all 32 bits, which would show a value that is narrowed along the way.
      x.mContentValues[1] = 0xFFFFFFFFu;
      x.mContentValues[2] = 3;
      x.mVersionMajor = "1";
      x.mVersionMinor = "2";
      x.mVersionType = "b";
      break;
    }
    case 67: static_cast<MPDisconnectionReasonEvent&>(e).mReason = "ID_MULTIPLAYER_GAMEFULL"; break;
    case 68: {
      auto& x = static_cast<MPLobbyAnnouncementEvent&>(e);
      x.mPlayer = 3;
      // Must be true for the name and the ready flag to be written at all. An empty row ends after
      // this flag, and the kinds expected for this type would not fit it.
      x.mOccupied = true;
      x.mPlayerName = wide;
      x.mReady = true;
      break;
    }
    case 69: static_cast<MPLobbyServerNameEvent&>(e).mServerName = wide; break;
    case 70: static_cast<MPLobbyReadyStateEvent&>(e).mReady = true; break;
    case 71: {
      auto& x = static_cast<MPLoadMapEvent&>(e);
      x.mStartKind = 2;
      x.mPlayerCount = 4;
      x.mMapName = wide;
      break;
    }
    case 75: static_cast<MPReportChatEvent&>(e).mText = wide; break;
    case 76: {
      auto& x = static_cast<MPChatEvent&>(e);
      x.mSenderName = BLString("Anna").ToWide();
      x.mText = wide;
      break;
    }
    case 77: {
      auto& x = static_cast<MPChangeWeatherEvent&>(e);
      x.mState = text;
      x.mWindDirection = 20.0f;
      break;
    }
    case 78: {
      auto& x = static_cast<MPEnableSpecialWeatherEvent&>(e);
      x.mChangeTime = 5.0f;
      x.mValues[0] = 0.5f;
      x.mValues[1] = 0.75f;
      x.mColor = BLColor(1, 2, 3, 4);
      // The values 0.1 to 0.8 differ from one another, so two effects exchanged on the way would
      // be noticed.
      for (int i = 0; i < 8; ++i) x.mEffects[i] = 0.1f * static_cast<float>(i + 1);
      x.mSound = wide;
      x.mSound2 = BLString("rain2.wav").ToWide();
      break;
    }
    case 79: {
      auto& x = static_cast<MPRunParticleEffectEvent&>(e);
      x.mEffectId = 77;
      x.mEffect = text;
      x.mPosition = v;
      x.mRotation = q;
      break;
    }
    case 81: {
      auto& x = static_cast<MPAddBloodspotEvent&>(e);
      x.mPersonId = 3;
      x.mPosition = v;
      x.mSize = 1.25f;
      x.mTime = 4.0f;
      x.mFullSize = true;
      break;
    }
    case 85: {
      auto& x = static_cast<MPReportAwardsEvent&>(e);
      x.mPlayer = 1;
      x.mStars = 2;
      break;
    }
    case 86: static_cast<MPReportAwardReceptionEvent&>(e).mPlayer = 3; break;
    case 87: static_cast<MPPublishScoreEvent&>(e).mScoreText = text; break;
    case 91: {
      auto& x = static_cast<MPLeaveCarEvent&>(e);
      x.mPersonId = 14;
      x.mWaitSeconds = 2.5f;
      break;
    }
    case 92: {
      auto& x = static_cast<MPReportRadarPingEvent&>(e);
      x.mX = 100.0f;
      x.mY = -200.0f;
      break;
    }
    case 93: {
      auto& x = static_cast<MPAddRadarPingEvent&>(e);
      x.mX = 300.0f;
      x.mY = 400.0f;
      x.mPlayer = 2;
      break;
    }
    case 95: {
      auto& x = static_cast<MPAddToSelectionHintEvent&>(e);
      x.mObjectId = 21;
      x.mSecondId = 22;
      break;
    }
    case 100: {
      auto& x = static_cast<MPChildEnabledEvent&>(e);
      x.mObjectId = 23;
      x.mChildId = 24;
      x.mEnabled = true;
      break;
    }
    // The remaining types were filled through their shared classes above or have no fields.
    default: break;
  }
}

// The wire kinds of each type's fields with the values Fill gives, in order, read back one by one
// from the written event: i int32, u uint32, h uint16, y uint8, c int8, b bool, f float, d 64-bit
// value, v vector3, q quaternion, C colour, s narrow string, w wide string, B byte block,
// R registry string; N (int32) and M (uint32) are counts of the kind after them. Lobby rows are
// occupied.
const char* const kWireKinds[kMPEventTypes] = {
    "i", "B", "iR", "iib", "i", "iivR", "R", "iyiR", "sivi", "Ni", "iiffiwMwbvib", "i", "v", "dhhhh", "d",
    "cCR", "Rbi", "Rvbi", "ivb", "RRvi", "i", "RR", "iii", "ff", "f", "i", "iiR", "si", "ivq", "ivq", "ivq",
    "i", "iv", "iuvv", "i", "i", "iR", "ii", "ii", "i", "i", "ii", "ii", "i", "i", "ib", "i", "iifi", "iifi",
    "i", "iy", "i", "", "f", "iss", "i", "iii", "i", "v", "wi", "wi", "Ri", "Ri", "Ri", "Ri", "Ri",
    "wwwuuusss", "s", "ibwb", "w", "b", "iiw", "", "", "iR", "w", "ww", "Rf", "fffCffffffffww", "iRvq", "i",
    "ivffb", "ii", "ii", "i", "ii", "i", "s", "", "", "", "if", "ff", "ffi", "i", "ii", "i", "i", "iwfi",
    "iwfi", "iib", "i", "i",
};

// Reads one kind; false when the message cannot hold it.
bool ReadKind(BLNetArchive& in, char kind) {
  // The values are thrown away; what counts is that the read succeeds, shown by a result above
  // zero, and how many bits it uses up. The counts N and M are handled by the caller.
  switch (kind) {
    case 'i': { int32_t v; return in.ReadInt32(v) > 0; }
    case 'u': { uint32_t v; return in.ReadUInt32(v) > 0; }
    case 'h': { uint16_t v; return in.ReadUInt16(v) > 0; }
    case 'y': { uint8_t v; return in.ReadUInt8(v) > 0; }
    case 'c': { int8_t v; return in.ReadInt8(v) > 0; }
    case 'b': { bool v; return in.ReadBool(v) > 0; }
    case 'f': { float v; return in.ReadFloat(v) > 0; }
    case 'd': { uint64_t v; return in.Read64(v) > 0; }
    case 'v': { eng::Vec3 v; return in.ReadVec3(v) > 0; }
    case 'q': { eng::Vec4 v; return in.ReadQuaternion(v) > 0; }
    case 'C': { BLColor v; return in.ReadColor(v) > 0; }
    case 's': { BLString v; return in.ReadString(v) > 0; }
    case 'w': { BLWString v; return in.ReadWString(v) > 0; }
    case 'B': { std::vector<uint8_t> v; return in.ReadBlock(v, 1u << 20) > 0; }
    // The first occurrence carries the text and puts it into the installed table, so this needs a
    // table that matches the one used for writing.
    case 'R': { BLString v; return in.ReadRegistryString(v, 1024) > 0; }
    // An unknown letter fails, so a slip in the kind table shows up as a test failure and is not
    // skipped.
    default: return false;
  }
}

// Whether the written event holds exactly the kinds, in order, and nothing after them.
bool HoldsKinds(MPEvent& event, const std::string& kinds) {
  NetStringTable& installed = GetNetStringTable();
  // Separate new tables for writing and reading, so registry strings are in full on the wire and
  // the reader depends on nothing but the message.
  NetStringRegistry writing;
  writing.Install();
  BLNetArchive out;
  event.Write(out);
  NetStringRegistry reading;
  reading.Install();
  BLNetArchive in(out.GetStream());
  bool ok = true;
  for (size_t i = 0; ok && i < kinds.size(); ++i) {
    if (kinds[i] == 'N' || kinds[i] == 'M') {
      int32_t count = 0;
      // Both kinds of count are 32 bits wide, so one signed read serves for either. The bound on i
      // makes sure that a kind follows the count letter.
      ok = in.ReadInt32(count) > 0 && count >= 0 && i + 1 < kinds.size();
      for (int32_t k = 0; ok && k < count; ++k) ok = ReadKind(in, kinds[i + 1]);
      // Steps over the repeated kind. With "Ni" and three selected objects, the count is read,
      // then three int32, and the walk goes on after the i.
      ++i;
      continue;
    }
    ok = ReadKind(in, kinds[i]);
  }
  // The tables of this function are about to be destroyed, so the caller's is installed again on
  // the way out, whether the kinds fitted or not.
  SetNetStringTable(&installed);
  // Leftover bits mean a field that the table does not list, or one that is wider than stated.
  return ok && in.GetStream().GetUnreadBits() == 0;
}

// Types without fields, whose filled form is their default form.
const std::set<int32_t> kNoFields = {52, 72, 73, 88, 89, 90};

TEST_F(MPEventTest, EveryTypeRoundTripsWithNameIdentifierAndSender) {
  // Host events go in the host's message, client requests and the producer-less types in a
  // client's (so that a type without a sender flag shows it keeps -1 even on the host).
  MPEventQueue hostQueue;
  MPEventQueue clientQueue;
  // Indexed by type and not by order of arrival, because the events travel in two messages.
  std::vector<std::vector<uint8_t>> expected(kMPEventTypes);
  int hostCount = 0;
  for (int32_t t = 0; t < kMPEventTypes; ++t) {
    std::unique_ptr<MPEvent> event = CreateMPEvent(t);
    ASSERT_NE(event, nullptr) << t;
    EXPECT_EQ(event->GetType(), t);
    EXPECT_STREQ(event->GetName(), kNames[t]) << t;
    EXPECT_EQ(event->GetSender(), -1) << t;
    EXPECT_EQ(event->UsesSenderId(), kSenderTypes.count(t) == 1) << kNames[t];
    // Kept from before Fill, to show below that Fill really changed something. An event left at
    // its defaults would pass the round trip even if its fields were not sent.
    const std::vector<uint8_t> defaults = FreshBits(*event);
    Fill(*event);
    EXPECT_TRUE(HoldsKinds(*event, kWireKinds[t])) << kNames[t] << " is not written as " << kWireKinds[t];
    expected[static_cast<size_t>(t)] = FreshBits(*event);
    if (kNoFields.count(t) == 0) {
      EXPECT_NE(expected[static_cast<size_t>(t)], defaults) << kNames[t] << " kept its defaults";
    }
    // A type without a producer is accepted from either side. With 18 sender types and 4 of these,
    // 102 being in both sets, the client message holds 21 events and the host message the other
    // 82.
    const bool client = kSenderTypes.count(t) == 1 || kNoProducer.count(t) == 1;
    (client ? clientQueue : hostQueue).Push(std::move(event));
    if (!client) ++hostCount;
  }
  BLNetArchive hostMessage;
  hostQueue.WriteAll(hostMessage);
  BLNetArchive clientMessage;
  clientQueue.WriteAll(clientMessage);
  // Writing a queue also empties it, so the events seen later can only come from the messages.
  EXPECT_TRUE(hostQueue.IsEmpty());
  EXPECT_TRUE(clientQueue.IsEmpty());

  const MPReceiveResult fromHost = Receive(hostMessage, -1);
  EXPECT_TRUE(fromHost.Clean()) << DescribeMPReceiveStop(fromHost.stop) << " at type " << fromHost.type;
  EXPECT_EQ(fromHost.executed, hostCount);
  // Sent as from slot 2, so the stamp differs both from the default of -1 and from zero.
  const MPReceiveResult fromClient = Receive(clientMessage, 2);
  EXPECT_TRUE(fromClient.Clean()) << DescribeMPReceiveStop(fromClient.stop) << " at type " << fromClient.type;
  EXPECT_EQ(fromClient.executed, kMPEventTypes - hostCount);

  ASSERT_EQ(mSeen.size(), static_cast<size_t>(kMPEventTypes));
  std::set<int32_t> types;
  for (const Seen& s : mSeen) {
    types.insert(s.type);
    EXPECT_EQ(s.bits, expected[static_cast<size_t>(s.type)]) << kNames[s.type] << " changed on its way";
    // Types 30, 31 and 101 arrive in the client's message too, yet keep -1, because the loop
    // stamps just the types that use a sender.
    EXPECT_EQ(s.sender, kSenderTypes.count(s.type) == 1 ? 2 : -1) << kNames[s.type];
  }
  // Together with the number of records, this proves that each type ran exactly once.
  EXPECT_EQ(types.size(), static_cast<size_t>(kMPEventTypes));
}

TEST_F(MPEventTest, FactoryKnowsExactlyTheTable) {
  // The valid identifiers run from 0 to 102, so the count itself is the first one outside.
  EXPECT_EQ(CreateMPEvent(kMPEventTypes), nullptr);
  EXPECT_EQ(CreateMPEvent(-1), nullptr);
  EXPECT_EQ(CreateMPEvent(std::numeric_limits<int32_t>::min()), nullptr);
  EXPECT_EQ(GetMPEventName(kMPEventTypes), nullptr);
  EXPECT_FALSE(MayMPEventComeFrom(kMPEventTypes, true));
  // The direction table, from each side.
  const std::set<int32_t> clientTypes = {8, 9, 10, 12, 14, 52, 58, 59, 60, 66, 70, 72, 75, 89, 90, 91, 92};
  for (int32_t t = 0; t < kMPEventTypes; ++t) {
    const bool none = kNoProducer.count(t) == 1;
    // Type 102 is missing from the list of client types although it uses a sender: it belongs to
    // the types without a producer, which pass from both sides.
    EXPECT_EQ(MayMPEventComeFrom(t, false), none || clientTypes.count(t) == 1) << kNames[t];
    EXPECT_EQ(MayMPEventComeFrom(t, true), none || clientTypes.count(t) == 0) << kNames[t];
  }
  EXPECT_EQ(GetMPEventDirection(0), MPDirection::kHostToOne);
  EXPECT_EQ(GetMPEventDirection(67), MPDirection::kHostToOne);
}

TEST_F(MPEventTest, EventsApplyInOrderAndARemovedObjectIsGone) {
  std::set<int32_t> scene;
  std::vector<bool> found;
  // Keeps a miniature scene: creating adds the identifier, removing erases it, and a particle
  // effect notes whether its object exists at that moment. Were the events collected first and
  // applied in another order, the notes would change.
  std::function<void(MPEvent&)> apply = [&](MPEvent& e) {
    if (auto* create = dynamic_cast<MPCreateObjectEvent*>(&e)) scene.insert(create->mObjectId);
    if (auto* remove = dynamic_cast<MPRemoveObjectEvent*>(&e)) scene.erase(remove->mId);
    if (auto* start = dynamic_cast<MPStartParticleEffectEvent*>(&e)) found.push_back(scene.count(start->mId) == 1);
  };
  // The pointer is to a local object, which is enough because Receive runs the handlers before it
  // returns.
  gOnExecute = &apply;
  MPEventQueue queue;
  auto create = std::make_unique<MPCreateObjectEvent>();
  create->mObjectId = 7;
  create->mPrototype = "mod:Prototypes/Vehicles/lf.e4p";
  auto before = std::make_unique<MPStartParticleEffectEvent>();
  before->mId = 7;
  auto remove = std::make_unique<MPRemoveObjectEvent>();
  remove->mId = 7;
  auto after = std::make_unique<MPStartParticleEffectEvent>();
  after->mId = 7;
  queue.Push(std::move(create));
  queue.Push(std::move(before));
  queue.Push(std::move(remove));
  queue.Push(std::move(after));
  BLNetArchive message;
  queue.WriteAll(message);
  EXPECT_EQ(Receive(message, -1).executed, 4);
  EXPECT_EQ(SeenTypes(), (std::vector<int32_t>{2, 34, 4, 34}));
  // Both effects name object 7; the first finds it and the second, after the removal, does not.
  EXPECT_EQ(found, (std::vector<bool>{true, false}));
}

TEST_F(MPEventTest, EmptyMessageEndsAtOnceAndUnhandledEventsDoNothing) {
  BLNetArchive empty;
  const MPReceiveResult result = Receive(empty, -1);
  EXPECT_TRUE(result.Clean());
  EXPECT_EQ(result.executed, 0);
  // No identifier was read, so the result keeps -1 as its type.
  EXPECT_EQ(result.type, -1);
  EXPECT_TRUE(mSeen.empty());
  // Without a handler an event is read and executed without effect.
  SetMPEventHandler(84, nullptr);
  BLNetArchive message;
  WriteSingleEvent(message, std::make_unique<MPSyncEvent>());
  WriteSingleEvent(message, nullptr);
  // One event of an int32 type and an int32 value. The null event written after it adds no bits.
  EXPECT_EQ(message.GetStream().GetBitLength(), 64u);
  // An event counts as executed even without a handler; the empty record below shows that nothing
  // else came of it.
  EXPECT_EQ(Receive(message, -1).executed, 1);
  EXPECT_TRUE(mSeen.empty());
}

TEST_F(MPEventTest, WireFormsOfTheMultiplayerKinds) {
  // A 64-bit value goes as two uint32, the low word first.
  auto ping = std::make_unique<MPPingEvent>();
  // The low word of this value is zero and the high word is not, so the two reads below tell which
  // half goes first.
  ping->mTimeStamp = 1.5;  // 0x3FF8000000000000
  // Just the second ping is set, which fixes its place among the four halves.
  ping->mPings[1] = 0x1234;
  // A quaternion goes x, y, z, w.
  auto effect = std::make_unique<MPRunParticleEffectEvent>();
  effect->mRotation = eng::Vec4{1.0f, 2.0f, 3.0f, 4.0f};
  // An empty lobby row sends no name and no ready flag.
  auto row = std::make_unique<MPLobbyAnnouncementEvent>();
  row->mPlayer = 1;
  BLNetArchive message;
  WriteSingleEvent(message, std::move(ping));
  WriteSingleEvent(message, std::move(effect));
  WriteSingleEvent(message, std::move(row));
  // Read field by field without the receive loop, so the test depends on the layout and not on the
  // code that normally reads these events.
  BLNetArchive in(message.GetStream());
  uint32_t word = 0;
  uint16_t half = 0;
  in.ReadUInt32(word);
  EXPECT_EQ(word, 13u);
  in.ReadUInt32(word);
  EXPECT_EQ(word, 0u);
  in.ReadUInt32(word);
  EXPECT_EQ(word, 0x3FF80000u);
  in.ReadUInt16(half);
  in.ReadUInt16(half);
  EXPECT_EQ(half, 0x1234);
  in.ReadUInt16(half);
  in.ReadUInt16(half);
  in.ReadUInt32(word);
  EXPECT_EQ(word, 79u);
  int32_t id = 0;
  BLString name;
  eng::Vec3 position;
  in.ReadInt32(id);
  // The default identifier of an event whose field was not set.
  EXPECT_EQ(id, -1);
  ASSERT_GT(in.ReadRegistryString(name, 256), 0);
  in.ReadVec3(position);
  for (float expected : {1.0f, 2.0f, 3.0f, 4.0f}) {
    float f = 0.0f;
    in.ReadFloat(f);
    EXPECT_EQ(f, expected);
  }
  in.ReadUInt32(word);
  EXPECT_EQ(word, 68u);
  // What is left is the player as an int32 and the occupied flag as one bit, 32 + 1. A name or a
  // ready flag would add to it.
  EXPECT_EQ(in.GetStream().GetUnreadBits(), 33u);
}

TEST_F(MPEventTest, RepeatedRegistryStringCostsThirtyThreeBits) {
  MPEventQueue queue;
  for (int i = 0; i < 2; ++i) {
    auto weather = std::make_unique<MPChangeWeatherEvent>();
    weather->mState = "storm";
    queue.Push(std::move(weather));
  }
  BLNetArchive message;
  queue.WriteAll(message);
  // Type and change time 64 bits each time; the text once in full (flag, five characters and
  // the 0), then the flag and its index.
  EXPECT_EQ(message.GetStream().GetBitLength(), 64u + 1u + 6u * 8u + 64u + 33u);
  EXPECT_EQ(Receive(message, -1).executed, 2);
  ASSERT_EQ(mSeen.size(), 2u);
  // The records were written with new tables, so the index in the second event must have been
  // turned back into the text for them to match.
  EXPECT_EQ(mSeen[0].bits, mSeen[1].bits);
}

// An event that counts its destruction.
int gDestroyed = 0;
// Uses a type without fields, so that each event is just its 32-bit identifier on the wire.
class CountedEvent final : public MPEventOf<52> {
 public:
  ~CountedEvent() override { ++gDestroyed; }
};

TEST_F(MPEventTest, QueuesOwnTheirEvents) {
  // Reset because the counter is global and the test may be repeated in the same process.
  gDestroyed = 0;
  {
    MPEventQueue queue;
    // A null event is not queued, as the count of 2 below shows.
    queue.Push(nullptr);
    queue.Push(std::make_unique<CountedEvent>());
    queue.Push(std::make_unique<CountedEvent>());
    EXPECT_EQ(queue.GetCount(), 2u);
    BLNetArchive message;
    queue.WriteAll(message);
    // The events are destroyed by the writing itself, while the queue still exists. The one pushed
    // afterwards is destroyed along with the queue, which brings the count to 3.
    EXPECT_EQ(gDestroyed, 2);
    EXPECT_EQ(message.GetStream().GetBitLength(), 64u);
    queue.Push(std::make_unique<CountedEvent>());
  }
  EXPECT_EQ(gDestroyed, 3);
}

// A hostile message: one valid event, the bad record, then a valid event that must not run.
struct Hostile {
  const char* what;
  // The slot handed to the receive loop: -1 for the host, otherwise a client. It also selects
  // which valid event surrounds the bad record.
  int32_t sender;
  std::function<void(BLNetArchive&)> bad;
  MPReceiveStop stop;
  // The identifier the result has to name, which is the one read last, even when no such type
  // exists.
  int32_t type;
  bool last = false;  // the record ends the message (nothing may follow a cut field)
};

void ValidEvent(BLNetArchive& a, int32_t sender) {
  // The event must be one that this side may send, or the loop would stop before the bad record is
  // reached. The host sends type 84 with a value, a client type 70 with a flag.
  if (sender < 0) {
    a.WriteInt32(84);
    a.WriteInt32(5);
  } else {
    a.WriteInt32(70);
    a.WriteBool(true);
  }
}

TEST_F(MPEventTest, HostileMessagesStopTheLoopWithTheirReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Hostile> cases = {
      {"a host-only event from a client", 1, [](BLNetArchive& a) { a.WriteInt32(84); a.WriteInt32(9); },
       MPReceiveStop::kNotAllowed, 84},
      {"a client request from the host", -1, [](BLNetArchive& a) { a.WriteInt32(66); },
       MPReceiveStop::kNotAllowed, 66},
      {"an unknown identifier", -1, [](BLNetArchive& a) { a.WriteInt32(103); a.WriteInt32(0); },
       MPReceiveStop::kUnknownType, 103},
      {"a negative identifier", 2, [](BLNetArchive& a) { a.WriteInt32(-5); }, MPReceiveStop::kUnknownType, -5},
      {"a cut field", -1, [](BLNetArchive& a) { a.WriteInt32(22); a.WriteInt32(12); a.WriteUInt16(3); },
       MPReceiveStop::kBadField, 22, true},
      {"a string length of 4 GiB", -1,
       [](BLNetArchive& a) { a.WriteInt32(67); a.WriteUInt32(0xFFFFFFFFu); a.WriteString("ID_X"); },
       MPReceiveStop::kBadField, 67},
      {"a chat line above its cap", 3,
       [](BLNetArchive& a) { a.WriteInt32(75); a.WriteWString(BLString(std::string(256, 'a').c_str()).ToWide()); },
       MPReceiveStop::kBadField, 75},
      {"a NaN position", -1,
       [nan](BLNetArchive& a) { a.WriteInt32(28); a.WriteInt32(4); a.WriteVec3(eng::Vec3{1.0f, nan, 0.0f});
                                // The rotation is valid, so the NaN in the position is the sole
                                // cause of the stop.
                                a.WriteVec4(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}); },
       MPReceiveStop::kBadField, 28},
      {"an infinite speed", -1,
       [](BLNetArchive& a) { a.WriteInt32(53); a.WriteFloat(std::numeric_limits<float>::infinity()); },
       MPReceiveStop::kBadField, 53},
      {"player index 7", -1,
       [](BLNetArchive& a) { a.WriteInt32(68); a.WriteInt32(7); a.WriteBool(false); },
       MPReceiveStop::kBadField, 68},
      {"an odd sound handle", -1, [](BLNetArchive& a) { a.WriteInt32(20); a.WriteInt32(5); },
       MPReceiveStop::kBadField, 20},
      {"a body index out of range", -1,
       [](BLNetArchive& a) { a.WriteInt32(33); a.WriteInt32(1); a.WriteUInt32(5000); a.WriteVec3({});
                             a.WriteVec3({}); },
       MPReceiveStop::kBadField, 33},
      {"two actor kinds at once", -1,
       [](BLNetArchive& a) { a.WriteInt32(3); a.WriteInt32(0x6); a.WriteInt32(1); a.WriteBool(false); },
       MPReceiveStop::kBadField, 3},
      {"a selection of 70,000 entries", 1,
       [](BLNetArchive& a) { a.WriteInt32(9); a.WriteInt32(70000);
                             // All the entries are really there, so it is the size of the count
                             // that is refused. The next case is the reverse: a count of 16000
                             // with a message too short for it.
                             for (int i = 0; i < 70000; ++i) a.WriteInt32(i); },
       MPReceiveStop::kBadField, 9},
      {"a selection longer than the message", 1,
       [](BLNetArchive& a) { a.WriteInt32(9); a.WriteInt32(16000); a.WriteInt32(1); },
       MPReceiveStop::kBadField, 9},
      {"an order with 65 names", 2,
       [](BLNetArchive& a) { a.WriteInt32(10); for (int i = 0; i < 5; ++i) a.WriteInt32(0);
                             // Five zero words stand for three int32 and two floats, as a float of
                             // zero is also 32 zero bits.
                             a.WriteWString(u"p"); a.WriteUInt32(65); },
       MPReceiveStop::kBadField, 10},
      {"an order that carries an object", 2,
       [](BLNetArchive& a) { a.WriteInt32(10); for (int i = 0; i < 5; ++i) a.WriteInt32(0);
                             a.WriteWString(u"p"); a.WriteUInt32(0); a.WriteBool(false); a.WriteVec3({});
                             // Everything before the last flag is valid and empty, so that flag
                             // alone makes the order unacceptable.
                             a.WriteInt32(0); a.WriteBool(true); },
       MPReceiveStop::kBadField, 10},
      {"an object block above 1 MiB", -1,
       [](BLNetArchive& a) { a.WriteInt32(1); const std::vector<uint8_t> block((1u << 20) + 1, 7);
                             // One byte above the limit, 1,048,577 in all, with the whole block
                             // present in the message.
                             a.WriteBlock(block); },
       MPReceiveStop::kBadField, 1},
  };
  for (const Hostile& c : cases) {
    mSeen.clear();
    BLNetArchive message;
    ValidEvent(message, c.sender);
    c.bad(message);
    // Left out after a cut field, because its bits would be taken as the missing part of that
    // field and the read could succeed.
    if (!c.last) ValidEvent(message, c.sender);
    const MPReceiveResult result = Receive(message, c.sender);
    EXPECT_EQ(result.stop, c.stop) << c.what << ": " << DescribeMPReceiveStop(result.stop);
    EXPECT_EQ(result.type, c.type) << c.what;
    // Exactly one event runs: the valid one in front. Zero would mean that the loop threw away
    // good events as well, and two that it went on after the bad record.
    EXPECT_EQ(result.executed, 1) << c.what;
    EXPECT_EQ(mSeen.size(), 1u) << c.what;
  }
}

}  // namespace mpevent_test
