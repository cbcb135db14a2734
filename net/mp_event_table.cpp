// The one table of the multiplayer event types: each identifier's class, name, direction and
// whether the receive loop stamps the sender. Row i must describe type i (checked at compile
// time).
#include <array>
#include <memory>

#include "net/mp_event.h"
#include "net/mp_events_freeplay.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"

namespace Net {

namespace {

using Creator = std::unique_ptr<MPEvent> (*)();

// One table entry. The order of the members matters, because Row fills them by position through
// aggregate initialization.
struct TypeRow {
  int32_t type;
  // Points at a string literal, so it stays valid for the whole run and is never freed.
  const char* name;
  MPDirection direction;
  // Kept apart from direction because one does not follow from the other: each client-to-host row
  // has true here, but MPDummyEvent2 combines kNone with true.
  bool usesSender;
  // A plain function pointer rather than std::function, so that the whole row can be a
  // compile-time constant.
  Creator create;
};

// Gives each event class a creator with the same signature, so that classes of different types fit
// into one table column. T must be default constructible and derive from MPEvent.
template <class T>
std::unique_ptr<MPEvent> Make() {
  // The unique_ptr<T> converts to unique_ptr<MPEvent> on return. The event is later deleted
  // through the base, which relies on a virtual destructor there.
  return std::make_unique<T>();
}

// Builds a row from the class itself. The identifier comes from T::kType, so the table repeats no
// number that could drift from the class; only the name is typed a second time, and nothing
// compares it with the class name.
template <class T>
constexpr TypeRow Row(const char* name, MPDirection direction, bool usesSender) {
  // Taking the address of Make<T> is a constant expression although Make itself is not constexpr,
  // and it also instantiates the creator for this class.
  return TypeRow{T::kType, name, direction, usesSender, &Make<T>};
}

// Short names for the direction column. They name the receiver: kClients and kOne are sent by the
// host, kHost is sent by a client.
constexpr MPDirection kClients = MPDirection::kHostToClients;
constexpr MPDirection kOne = MPDirection::kHostToOne;
constexpr MPDirection kHost = MPDirection::kClientToHost;
// Rows with no direction still have a creator, so CreateMPEvent builds them like the others.
constexpr MPDirection kNone = MPDirection::kNone;

// The position in this list is the lookup key. A new event goes at the index equal to its kType,
// and kMPEventTypes has to grow with it. Example: MPCreateObjectEvent has type 2 and is therefore
// the third row. Too many rows do not compile; too few leave zeroed rows at the end, which
// RowsInOrder rejects.
constexpr std::array<TypeRow, kMPEventTypes> kTypes = {{
    Row<MPSetClientIdEvent>("MPSetClientIdEvent", kOne, false),
    Row<MPObjectDataEvent>("MPObjectDataEvent", kClients, false),
    Row<MPCreateObjectEvent>("MPCreateObjectEvent", kClients, false),
    Row<MPCreateActorEvent>("MPCreateActorEvent", kClients, false),
    Row<MPRemoveObjectEvent>("MPRemoveObjectEvent", kClients, false),
    Row<MPShowFreeplayEvent>("MPShowFreeplayEvent", kClients, false),
    Row<MPShowFreeplayEventFailedEvent>("MPShowFreeplayEventFailedEvent", kClients, false),
    Row<MPFinishFreeplayEvent>("MPFinishFreeplayEvent", kClients, false),
    Row<MPCommandEvent>("MPCommandEvent", kHost, true),
    Row<MPSelectionChangedEvent>("MPSelectionChangedEvent", kHost, true),
    Row<MPOrderEvent>("MPOrderEvent", kHost, true),
    Row<MPAckOrderEvent>("MPAckOrderEvent", kClients, false),
    Row<MPCameraMovedEvent>("MPCameraMovedEvent", kHost, true),
    Row<MPPingEvent>("MPPingEvent", kClients, false),
    Row<MPAckPingEvent>("MPAckPingEvent", kHost, true),
    Row<MPGameMessageEvent>("MPGameMessageEvent", kClients, false),
    Row<MPPlaySample2dEvent>("MPPlaySample2dEvent", kClients, false),
    Row<MPPlaySample3dEvent>("MPPlaySample3dEvent", kClients, false),
    Row<MPPlaySample3dByRefEvent>("MPPlaySample3dByRefEvent", kClients, false),
    Row<MPPlaySample3dAndReplaceEvent>("MPPlaySample3dAndReplaceEvent", kClients, false),
    Row<MPStopSampleEvent>("MPStopSampleEvent", kClients, false),
    Row<MPPlaySupervisorVideo>("MPPlaySupervisorVideo", kClients, false),
    Row<MPUpdateSceneTimeEvent>("MPUpdateSceneTimeEvent", kClients, false),
    Row<MPStartCamShakeEvent>("MPStartCamShakeEvent", kClients, false),
    Row<MPFreeplayMusicLevel>("MPFreeplayMusicLevel", kClients, false),
    Row<MPFreeplayMoneyLeft>("MPFreeplayMoneyLeft", kClients, false),
    Row<MPFreeplayScore>("MPFreeplayScore", kClients, false),
    Row<MPOnPlayerDisconnectedEvent>("MPOnPlayerDisconnectedEvent", kClients, false),
    Row<MPEnablePhysicsEvent>("MPEnablePhysicsEvent", kClients, false),
    Row<MPDisablePhysicsEvent>("MPDisablePhysicsEvent", kClients, false),
    Row<MPFreezePhysicsEvent>("MPFreezePhysicsEvent", kNone, false),
    Row<MPUnfreezePhysicsEvent>("MPUnfreezePhysicsEvent", kNone, false),
    Row<MPApplyForceEvent>("MPApplyForceEvent", kClients, false),
    Row<MPApplyBodyForceEvent>("MPApplyBodyForceEvent", kClients, false),
    Row<MPStartParticleEffectEvent>("MPStartParticleEffectEvent", kClients, false),
    Row<MPStopParticleEffectEvent>("MPStopParticleEffectEvent", kClients, false),
    Row<MPPlayDLKBasketAnimEvent>("MPPlayDLKBasketAnimEvent", kClients, false),
    Row<MPStartTFMBUploadEvent>("MPStartTFMBUploadEvent", kClients, false),
    Row<MPStartTFMBUnloadEvent>("MPStartTFMBUnloadEvent", kClients, false),
    Row<MPAbortTFMBUploadEvent>("MPAbortTFMBUploadEvent", kClients, false),
    Row<MPAbortTFMBUnloadEvent>("MPAbortTFMBUnloadEvent", kClients, false),
    Row<MPStartTRLUploadEvent>("MPStartTRLUploadEvent", kClients, false),
    Row<MPStartTRLUnloadEvent>("MPStartTRLUnloadEvent", kClients, false),
    Row<MPAbortTRLUploadEvent>("MPAbortTRLUploadEvent", kClients, false),
    Row<MPAbortTRLUnloadEvent>("MPAbortTRLUnloadEvent", kClients, false),
    Row<MPChangeModelAsfEvent>("MPChangeModelAsfEvent", kClients, false),
    Row<MPStartHeliDustEffectEvent>("MPStartHeliDustEffectEvent", kClients, false),
    Row<MPPlayAnimOpenDoorEvent>("MPPlayAnimOpenDoorEvent", kClients, false),
    Row<MPPlayAnimCloseDoorEvent>("MPPlayAnimCloseDoorEvent", kClients, false),
    Row<MPAddRifleToGetawayCarEvent>("MPAddRifleToGetawayCarEvent", kClients, false),
    Row<MPPlayRwLightAnimationEvent>("MPPlayRwLightAnimationEvent", kClients, false),
    Row<MPSetActivePlayerEvent>("MPSetActivePlayerEvent", kClients, false),
    Row<MPNextActivePlayerEvent>("MPNextActivePlayerEvent", kHost, true),
    Row<MPChangeSpeedEvent>("MPChangeSpeedEvent", kClients, false),
    Row<MPMatchFinishedEvent>("MPMatchFinishedEvent", kClients, false),
    Row<MPExplodeVehicleEvent>("MPExplodeVehicleEvent", kClients, false),
    Row<MPAddFirehoseEvent>("MPAddFirehoseEvent", kClients, false),
    Row<MPRemoveFirehoseEvent>("MPRemoveFirehoseEvent", kClients, false),
    Row<MPReportCommandPosEvent>("MPReportCommandPosEvent", kHost, true),
    Row<MPBuyVehicleEvent>("MPBuyVehicleEvent", kHost, true),
    Row<MPSellVehicleEvent>("MPSellVehicleEvent", kHost, true),
    Row<MPVehicleOrderedEvent>("MPVehicleOrderedEvent", kClients, false),
    Row<MPVehicleReturnedEvent>("MPVehicleReturnedEvent", kClients, false),
    Row<MPVehicleRemoveDestroyedEvent>("MPVehicleRemoveDestroyedEvent", kClients, false),
    Row<MPVehicleBoughtEvent>("MPVehicleBoughtEvent", kClients, false),
    Row<MPVehicleSoldEvent>("MPVehicleSoldEvent", kClients, false),
    Row<MPHelloEvent>("MPHelloEvent", kHost, true),
    Row<MPDisconnectionReasonEvent>("MPDisconnectionReasonEvent", kOne, false),
    Row<MPLobbyAnnouncementEvent>("MPLobbyAnnouncementEvent", kClients, false),
    Row<MPLobbyServerNameEvent>("MPLobbyServerNameEvent", kClients, false),
    Row<MPLobbyReadyStateEvent>("MPLobbyReadyStateEvent", kHost, true),
    Row<MPLoadMapEvent>("MPLoadMapEvent", kClients, false),
    Row<MPMapLoadedEvent>("MPMapLoadedEvent", kHost, true),
    Row<MPStartMatchEvent>("MPStartMatchEvent", kClients, false),
    Row<MPChangePrototypeEvent>("MPChangePrototypeEvent", kClients, false),
    Row<MPReportChatEvent>("MPReportChatEvent", kHost, true),
    Row<MPChatEvent>("MPChatEvent", kClients, false),
    Row<MPChangeWeatherEvent>("MPChangeWeatherEvent", kClients, false),
    Row<MPEnableSpecialWeatherEvent>("MPEnableSpecialWeatherEvent", kClients, false),
    Row<MPRunParticleEffectEvent>("MPRunParticleEffectEvent", kClients, false),
    Row<MPRemoveParticleEffectEvent>("MPRemoveParticleEffectEvent", kClients, false),
    Row<MPAddBloodspotEvent>("MPAddBloodspotEvent", kClients, false),
    Row<MPAttachSoundEvent>("MPAttachSoundEvent", kClients, false),
    Row<MPUnattachSoundEvent>("MPUnattachSoundEvent", kClients, false),
    Row<MPSyncEvent>("MPSyncEvent", kClients, false),
    Row<MPReportAwardsEvent>("MPReportAwardsEvent", kClients, false),
    Row<MPReportAwardReceptionEvent>("MPReportAwardReceptionEvent", kClients, false),
    Row<MPPublishScoreEvent>("MPPublishScoreEvent", kClients, false),
    Row<MPScoreNotPublished>("MPScoreNotPublished", kClients, false),
    Row<MPNetworkPausedEvent>("MPNetworkPausedEvent", kHost, true),
    Row<MPNetworkResumedEvent>("MPNetworkResumedEvent", kHost, true),
    Row<MPLeaveCarEvent>("MPLeaveCarEvent", kHost, true),
    Row<MPReportRadarPingEvent>("MPReportRadarPingEvent", kHost, true),
    Row<MPAddRadarPingEvent>("MPAddRadarPingEvent", kClients, false),
    Row<MPRemoveFromSelectionEvent>("MPRemoveFromSelectionEvent", kClients, false),
    Row<MPAddToSelectionHintEvent>("MPAddToSelectionHintEvent", kClients, false),
    Row<MPPauseParticleEffectEvent>("MPPauseParticleEffectEvent", kClients, false),
    Row<MPResumeParticleEffectEvent>("MPResumeParticleEffectEvent", kClients, false),
    Row<MPPlayAnimOpenDoorByNameEvent>("MPPlayAnimOpenDoorByNameEvent", kClients, false),
    Row<MPPlayAnimCloseDoorByNameEvent>("MPPlayAnimCloseDoorByNameEvent", kClients, false),
    Row<MPChildEnabledEvent>("MPChildEnabledEvent", kClients, false),
    Row<MPDummyEvent>("MPDummyEvent", kNone, false),
    Row<MPDummyEvent2>("MPDummyEvent2", kNone, true),
}};

// Walks the table during compilation and compares each stored identifier with its index. Find
// depends on this, since it indexes directly and does not look at the type member.
constexpr bool RowsInOrder() {
  for (size_t i = 0; i < kTypes.size(); ++i) {
    // If rows 1 and 2 were swapped, kTypes[1].type would be 2 and the check would fail at i = 1. A
    // forgotten last row is caught too: its zeroed type 0 differs from its index.
    if (kTypes[i].type != static_cast<int32_t>(i)) return false;
  }
  return true;
}
// Stops the build on a misplaced row, which would otherwise make CreateMPEvent return an object of
// the wrong class for an identifier.
static_assert(RowsInOrder(), "row i of the event table must describe type i");

// Constant-time lookup shared by the four functions below. It yields null for an identifier
// outside the table, and each caller turns that into its own fallback value. The pointer refers to
// static data, so callers may hold it but do not own it.
const TypeRow* Find(int32_t type) {
  // The sign is tested before the cast, because -1 as size_t would be a huge index. With the rows
  // above the valid range is 0 to 102, so 103 already gives null.
  return type >= 0 && type < kMPEventTypes ? &kTypes[static_cast<size_t>(type)] : nullptr;
}

}  // namespace

// Creates a default-constructed event of the class belonging to the identifier; its fields still
// have to be filled, for instance by Read. The caller owns the result and has to test it, since an
// unknown identifier gives null.
std::unique_ptr<MPEvent> CreateMPEvent(int32_t type) {
  const TypeRow* row = Find(type);
  // The creator pointer itself needs no null test: a row without one would also have type 0 and
  // could not pass the compile-time order check.
  return row != nullptr ? row->create() : nullptr;
}

// Null for an unknown identifier, so the result must be tested before it is printed. The caller
// must not free it.
const char* GetMPEventName(int32_t type) {
  const TypeRow* row = Find(type);
  return row != nullptr ? row->name : nullptr;
}

// The kNone result is ambiguous: it stands for an unknown identifier as well as for a known type
// without a direction, such as 30 (MPFreezePhysicsEvent). GetMPEventName tells the two apart,
// being null just for the unknown one.
MPDirection GetMPEventDirection(int32_t type) {
  const TypeRow* row = Find(type);
  return row != nullptr ? row->direction : MPDirection::kNone;
}

// Tells whether the sender is to be stamped on a received event of this type. An unknown
// identifier gives false.
bool MPEventUsesSender(int32_t type) {
  const TypeRow* row = Find(type);
  // The null test has to come first; the short circuit keeps usesSender from being read through a
  // null row.
  return row != nullptr && row->usesSender;
}

}  // namespace Net
