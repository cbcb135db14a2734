/*
 * Connects the game's scene, command issue and voice control to the radar through three adapter
 * objects, which InstallRadarHooks sets or removes together. The adapters hold no data and look up
 * gRadar on every call, so they can stay installed while no radar exists; a query then answers
 * false and an action does nothing. The scene and voice interfaces also carry requests for the
 * transport and evacuation menu, which are passed on to that menu. The free functions at the end
 * serve the front end and freeplay, and keep the list of followed event objects in step with the
 * radar's icons.
 */
#include "gui/hud/radar_wiring.h"

#include "audio/voice/voice_game.h"
#include "baselib/blstring.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/waiting_point.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_issue.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_world.h"
#include "gui/hud/transevac_menu.h"

namespace TRVInterface {

namespace {

// A waiting point's own position; another actor's (a bridge install point's) centre.
eng::Vec3 RadarActorPosition(const Actor& actor) {
  // The cast tells the two cases apart at run time, so callers can pass either sort of actor
  // through the common base pointer.
  if (const auto* point = dynamic_cast<const WaitingPoint*>(&actor))
    return eng::Vec3{point->mPosition.x, point->mPosition.y, point->mPosition.z};
  const eng::Vec4 centre = actor.GetCenter();
  return eng::Vec3{centre.x, centre.y, centre.z};
}

// The scene's HUD calls that belong to the radar; the rest keep the do-nothing answers.
class RadarSceneHud final : public SceneHud {
 public:
  bool HasRadar() const override { return gRadar != nullptr; }
  bool WriteRadarState(BLArchive& archive) override { return gRadar != nullptr && gRadar->WriteState(archive); }
  bool ReadRadarState(BLArchive& archive) override { return gRadar != nullptr && gRadar->ReadState(archive); }
  // The four values arrive in the order of SetWorldBounds: largest x, largest y, smallest x,
  // smallest y. Swapping the pairs would turn the map's bounds inside out.
  void SetMinimapArea(float a, float b, float c, float d) override {
    if (gRadar != nullptr) gRadar->SetWorldBounds(a, b, c, d);
  }
  // The icon is found again by its position, not by the actor, so this must use the same
  // RadarActorPosition as AddRadarMarker does when it places the icon.
  void MarkBridgePoint(Actor* point, bool usable) override {
    if (gRadar != nullptr && point != nullptr) gRadar->SetBridgePointBlinking(RadarActorPosition(*point), usable);
  }
  void MarkWaitingPoint(Actor* point, bool on) override {
    if (gRadar != nullptr && point != nullptr) gRadar->SetLandingStageBlinking(RadarActorPosition(*point), on);
  }
  // The evacuation transport loads the transport and evacuation menu's chosen units.
  bool HasTransportOrderWindow() const override { return HasTransportOrderMenu(); }
  // The order's fields are filled one by one by the menu; the slot is passed on as it is, and the
  // answer says whether the menu had an order for it.
  bool GetTransportVehicleOrder(int slot, TransportVehicleOrder& order) const override {
    return GetTransportVehicleOrderFromMenu(slot, order.prototype, order.alternative, order.passengers,
                                            order.transports, order.speed);
  }
  bool GetTransportPersonOrder(int slot, TransportPersonOrder& order) const override {
    return GetTransportPersonOrderFromMenu(slot, order.prototype, order.alternative, order.known);
  }
  void ClearTransportOrders() override { ClearTransportOrderMenu(); }
};

// The command issue marks the target point of a redirected command on the radar; the rest is
// the session's default.
class RadarCommandIssueHost final : public CommandIssueHost {
 public:
  // PlaceMark starts the icon blinking, and the w of the position is dropped.
  void PingRadar(const eng::Vec4& position) override {
    if (gRadar != nullptr) gRadar->PlaceMark(eng::Vec3{position.x, position.y, position.z});
  }
};

// The voice control's three stored camera positions are the radar's bookmarks.
class RadarVoiceHud final : public VoiceHud {
 public:
  // The slot is not tested here; the radar's bookmarks are slots 0 to 2, and its answer goes back
  // to the voice control.
  bool RecallCameraPosition(int slot) override { return gRadar != nullptr && gRadar->GoToCameraBookmark(slot); }
  bool StoreCameraPosition(int slot) override { return gRadar != nullptr && gRadar->StoreCameraBookmark(slot); }
  bool DeleteCameraPosition(int slot) override { return gRadar != nullptr && gRadar->ClearCameraBookmark(slot); }
  // The transport and evacuation menu's voice operations.
  bool IsTransEvacShown() override { return gTransEvacMenu != nullptr && gTransEvacMenu->IsShown(); }
  // The null test comes before the conversion to wide text, which the menu's names need. The unit
  // calls below follow the same pattern and answer false when the menu or the name is missing.
  void TransEvacSelectDepartment(const char* tabLabel) override {
    if (gTransEvacMenu != nullptr && tabLabel != nullptr) gTransEvacMenu->SelectDepartment(BLString(tabLabel).ToWide());
  }
  bool TransEvacOffersUnit(const char* unitName) override {
    return gTransEvacMenu != nullptr && unitName != nullptr && gTransEvacMenu->IsUnitInList(BLString(unitName).ToWide());
  }
  bool TransEvacAddVehicle(const char* unitName) override {
    return gTransEvacMenu != nullptr && unitName != nullptr && gTransEvacMenu->AddVehicleByName(BLString(unitName).ToWide());
  }
  bool TransEvacRemoveVehicle(const char* unitName) override {
    return gTransEvacMenu != nullptr && unitName != nullptr &&
           gTransEvacMenu->RemoveVehicleByName(BLString(unitName).ToWide());
  }
  bool TransEvacAddPersonnel(const char* unitName) override {
    return gTransEvacMenu != nullptr && unitName != nullptr && gTransEvacMenu->AddPersonByName(BLString(unitName).ToWide());
  }
  bool TransEvacRemovePersonnel(const char* unitName) override {
    return gTransEvacMenu != nullptr && unitName != nullptr &&
           gTransEvacMenu->RemovePersonByName(BLString(unitName).ToWide());
  }
  // Sending also requires the menu to be open, unlike the selection calls above, so a spoken
  // command cannot send a team from a closed menu.
  void TransEvacSendTeam() override {
    if (gTransEvacMenu != nullptr && gTransEvacMenu->IsShown()) gTransEvacMenu->Send();
  }
};

// The setters receive the addresses of these objects, so they live as long as the program rather
// than in InstallRadarHooks.
RadarSceneHud gRadarSceneHud;
RadarCommandIssueHost gRadarCommandIssueHost;
RadarVoiceHud gRadarVoiceHud;

}  // namespace

// The network receivers for pings are separate and are installed by InstallRadarPingReceivers.
// Removing the hooks also forgets the followed event objects, so their numbers do not reach a
// later game.
void InstallRadarHooks(bool on) {
  SetSceneHud(on ? &gRadarSceneHud : nullptr);
  SetCommandIssueHost(on ? &gRadarCommandIssueHost : nullptr);
  SetVoiceHud(on ? &gRadarVoiceHud : nullptr);
  if (!on) ClearRadarEventObjects();
}

void SetRadarMapImage(const BLWString& url) {
  if (gRadar != nullptr) gRadar->SetMapImage(url);
}

// Actors that are neither a waiting point nor a bridge install point get no marker.
void AddRadarMarker(Actor* actor) {
  if (gRadar == nullptr || actor == nullptr) return;
  if (dynamic_cast<WaitingPoint*>(actor) != nullptr)
    gRadar->PlaceLandingStage(RadarActorPosition(*actor));
  else if (dynamic_cast<BridgeInstallPoint*>(actor) != nullptr)
    gRadar->PlaceBridgePoint(RadarActorPosition(*actor));
}

void OnRadarEventReported(int eventNumber, int objectId, float x, float y, float z) {
  // Done before the radar test, so the object is followed even when there is no radar yet to show
  // the spot.
  TrackRadarEventObject(eventNumber, objectId);
  if (gRadar != nullptr) gRadar->PlaceMissionSpot(eng::Vec3{x, y, z});
}

// Ends only the following of the object; the spot icon placed by the report is not touched here.
void OnRadarEventEnded(int eventNumber) { UntrackRadarEventObject(eventNumber); }

void ClearRadarForNextGame() {
  ClearRadarEventObjects();
  if (gRadar != nullptr) gRadar->RemoveAllIcons();
}

}  // namespace TRVInterface
