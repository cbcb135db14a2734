/*
 * Hands questions and reports from the scene, the unit catalogue, the session and the getaway
 * action on to one freeplay controller. A single object is installed at all four seams, and two
 * plain functions are set as hooks for firearm harm and vehicle hits. The object's methods go
 * through the reference it was built with, while the hooks look up the running controller at each
 * call. Apart from that reference no state is kept here, so answers are as current as the
 * controller's own.
 */
#include "game/freeplay/freeplay_seams.h"

#include "game/actions/firearm_actions.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/vehicles/vehicle_attack_hook.h"

namespace {

// A squad unit's harm to a civilian costs the running controller its penalty.
void FreeplaySeamsHarmPenalty() {
  // A plain function carries no controller, so it is looked up per call; with none running, the
  // harm costs nothing.
  if (EFreeplay* controller = EFreeplay::Running()) controller->ApplyCivilInjuryPenalty();
}

// A stimulus reached a vehicle: the running controller judges whether it was a squad shot at an
// innocent car.
void FreeplaySeamsVehicleAttacked(EGenericObject* vehicle, EGenericObject* attacker, int32_t cause) {
  // Nothing is filtered here: a null attacker or any cause reaches OnVehicleAttacked as it came.
  if (EFreeplay* controller = EFreeplay::Running()) controller->OnVehicleAttacked(vehicle, attacker, cause);
}

}  // namespace

// Binds the reference without calling the controller, which must outlive this object.
FreeplaySeams::FreeplaySeams(EFreeplay& controller) : mController(controller) {
  SetSceneFreeplay(this);
  SetUnitCatalogueFreeplay(this);
  SetSessionFreeplay(this);
  GetawayFreeplay::Install(this);
  firearms::SetHarmPenalty(&FreeplaySeamsHarmPenalty);
  vehicle_attack::SetHook(&FreeplaySeamsVehicleAttacked);
}

FreeplaySeams::~FreeplaySeams() {
  if (GetUnitCatalogueFreeplay() == this) SetUnitCatalogueFreeplay(nullptr);
  if (GetSessionFreeplay() == this) SetSessionFreeplay(nullptr);
  if (&GetawayFreeplay::Get() == this) GetawayFreeplay::Install(nullptr);
  // The penalty hook is the same function for every controller: it goes with the scene's seam.
  if (&GetSceneFreeplay() != this) return;
  // Reached only while the scene's seam is still this object. If controller B was made before A
  // went, B's constructor has replaced the seam, so A returns above and the shared hooks go on
  // serving B.
  SetSceneFreeplay(nullptr);
  if (firearms::GetHarmPenalty() == &FreeplaySeamsHarmPenalty) firearms::SetHarmPenalty(nullptr);
  if (vehicle_attack::GetHook() == &FreeplaySeamsVehicleAttacked) vehicle_attack::SetHook(nullptr);
}

bool FreeplaySeams::ShouldSkipSpawn(int type) { return mController.IsSpawnRefused(type); }

// Setup starts a game afresh, with the score at 100 and the money at the start budget, so saved
// values must be restored after this call.
void FreeplaySeams::PrepareLoad(int32_t startKind, const BLWString& mapName) { mController.Setup(startKind, mapName); }

void FreeplaySeams::OnSpawnBlocked(Actor* spawnPoint) { mController.RecordBlockedSpawn(spawnPoint); }

int FreeplaySeams::GetMode() const { return mController.GetMode(); }

void FreeplaySeams::OnPersonKilled(EGenericObject* person, int32_t killer, int32_t reason) {
  mController.OnPersonKilled(person, killer, reason);
}

int32_t FreeplaySeams::GetStartKind() const { return mController.GetMode(); }

// A negative count means no allowance and differs from 0, which StockCatalogueVehicles enters for
// kinds on offer with none in the depot.
int32_t FreeplaySeams::GetBaseVehicleCount(const BLWString& prototype) const {
  return mController.GetVehicleAllowance(prototype);
}

int32_t FreeplaySeams::GetScore() const { return mController.GetScore(); }

double FreeplaySeams::GetDeedPoints(int32_t kind) const { return mController.GetDeedPoints(kind); }

double FreeplaySeams::GetStarThreshold(int32_t stars) const { return mController.GetStarThreshold(stars); }

void FreeplaySeams::PauseAmbientSounds(bool pause) { mController.PauseAmbientSounds(pause); }

int32_t FreeplaySeams::FindEvent(int32_t eventId) {
  return mController.FindEventByNumber(eventId) != nullptr ? eventId : -1;
}

void FreeplaySeams::AnnounceEvent(int32_t eventId, const eng::Vec3& at, EGenericObject* car) {
  EFreeplayEvent* event = mController.FindEventByNumber(eventId);
  // An unknown number is dropped silently. The fourth component is 1, as in the positions
  // IsObjectInView builds.
  if (event != nullptr) mController.AnnounceEvent(*event, eng::Vec4{at.x, at.y, at.z, 1.0f}, car);
}

int32_t FreeplaySeams::GetEarnings() const { return mController.GetSettings().earnings; }
int32_t FreeplaySeams::GetMoneyLimit() const { return mController.GetSettings().maxBudget; }
float FreeplaySeams::GetPriceIncrease() const { return mController.GetSettings().squadPriceGrowth; }
int32_t FreeplaySeams::GetParkingSpace() const { return mController.GetSettings().maxParkingSpace; }
float FreeplaySeams::GetDutyTime() const { return mController.GetSettings().timeActivePlayerSwitchMP; }

// ---------------------------------------------------------------------------------------------
// A client's freeplay messages

void FreeplaySeams::ShowEventOnClient(int32_t eventNumber, int32_t objectId, const eng::Vec4& place,
                                      const BLWString& textId) {
  mController.ShowEventOnClient(eventNumber, objectId, place, textId);
}

void FreeplaySeams::ShowEventFailed(const BLWString& textId) { mController.ShowEventFailed(textId); }

void FreeplaySeams::ShowEventResultOnClient(int32_t eventNumber, bool solved, int32_t points,
                                            const BLWString& typeName) {
  mController.ShowEventResultOnClient(eventNumber, solved, points, typeName);
}

void FreeplaySeams::OnHostMusicLevel(float level) { mController.OnHostMusicLevel(level); }

void FreeplaySeams::SetMoneyFromHost(int32_t money) { mController.SetMoneyFromHost(money); }

void FreeplaySeams::ShowScoreOnClient(int32_t total, int32_t points, const BLWString& textId) {
  mController.ShowScoreOnClient(total, points, textId);
}

void FreeplaySeams::FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title) {
  // Reason and title share a type, so swapping them would still compile; keep the order.
  mController.FinishFreeplayOnClient(score, reason, title);
}
