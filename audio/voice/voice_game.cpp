/*
 * Supplies the fallback behaviour behind voice control's four game interfaces and keeps one
 * current object for each. The fallback scene, session and HUD ignore their arguments and report
 * failure or absence, while the fallback speaker forwards to the sound system. Setters swap the
 * current object and getters hand it out by reference, so calling code needs no null checks.
 */
#include "audio/voice/voice_game.h"

#include "audio/soundsystem.h"

// Leaves `position` as the caller passed it, so its value means nothing unless the result is true.
bool VoiceScene::GetVoiceCellPosition(int column, int row, eng::Vec4& position) {
  (void)column;
  (void)row;
  (void)position;
  return false;
}

bool VoiceScene::FindVoiceLocation(int32_t identifier, eng::Vec4& position) {
  (void)identifier;
  (void)position;
  return false;
}

VoiceSelection VoiceScene::GetSelection() { return {}; }

// Empties the caller's vector so that entries from an earlier call cannot pass for vehicles of
// this scene.
void VoiceScene::GetVehicles(std::vector<VoiceVehicle>& vehicles) { vehicles.clear(); }

bool VoiceScene::GetCamera(VoiceCamera& camera) {
  (void)camera;
  return false;
}

// The huge distance makes a point count as far from the edge: a test such as "nearer than 500"
// fails for it.
float VoiceScene::GetDistanceToOuterBoundary(const eng::Vec3& point) {
  (void)point;
  return 1e30f;
}

void VoiceScene::AddCameraMove(const eng::Vec3& target, const eng::Vec4& orientation, float duration, int flag1,
                               int flag2) {
  (void)target;
  (void)orientation;
  (void)duration;
  (void)flag1;
  (void)flag2;
}

// False tells the caller that no command was issued.
bool VoiceSession::IssueCommand(const char* name, int32_t targetId, const eng::Vec4* position, int flag) {
  (void)name;
  (void)targetId;
  (void)position;
  (void)flag;
  return false;
}

bool VoiceSession::PlaceOrder(const eng::Vec4& position) {
  (void)position;
  return false;
}

bool VoiceSession::IsVehicleUnitAvailable(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::IsBrowserShown(int department) {
  (void)department;
  return false;
}

void VoiceHud::SelectBrowserUnit(int department, const char* unitName) {
  (void)department;
  (void)unitName;
}

bool VoiceHud::SendVehicleOrder(bool waitForTarget) {
  (void)waitForTarget;
  return false;
}

bool VoiceHud::VehicleInfoHasCrewType(const char* crewName) {
  (void)crewName;
  return false;
}

bool VoiceHud::AddCrew(const char* crewName) {
  (void)crewName;
  return false;
}

bool VoiceHud::RemoveCrew(const char* crewName) {
  (void)crewName;
  return false;
}

bool VoiceHud::TransEvacOffersUnit(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::TransEvacAddVehicle(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::TransEvacRemoveVehicle(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::TransEvacAddPersonnel(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::TransEvacRemovePersonnel(const char* unitName) {
  (void)unitName;
  return false;
}

bool VoiceHud::RecallCameraPosition(int slot) {
  (void)slot;
  return false;
}

bool VoiceHud::StoreCameraPosition(int slot) {
  (void)slot;
  return false;
}

bool VoiceHud::DeleteCameraPosition(int slot) {
  (void)slot;
  return false;
}

void VoiceSpeaker::Play(const char16_t* url) {
  // Without a sound system the sample is dropped, not kept for later.
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlayLocalSample2D(url, false);
}

void VoiceSpeaker::PlaySequence(const char16_t* first, const char16_t* second, const char16_t* third,
                                const char16_t* fourth) {
  // Null entries are passed on unchanged, so a two-sample call hands over `first`, `second`, null,
  // null.
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlayLocalSample2DQueued(first, second, third, fourth);
}

namespace {

VoiceScene gDefaultScene;
VoiceSession gDefaultSession;
VoiceHud gDefaultHud;
VoiceSpeaker gDefaultSpeaker;
// These pointers start with constant addresses, so they are non-null even while other files'
// static objects are being constructed.
VoiceScene* gScene = &gDefaultScene;
VoiceSession* gSession = &gDefaultSession;
VoiceHud* gHud = &gDefaultHud;
VoiceSpeaker* gSpeaker = &gDefaultSpeaker;

}  // namespace

// Only the pointer is stored, so the caller keeps ownership and must install another object or
// null before destroying this one. The same holds for the three setters below.
void SetVoiceScene(VoiceScene* scene) { gScene = scene != nullptr ? scene : &gDefaultScene; }
void SetVoiceSession(VoiceSession* session) { gSession = session != nullptr ? session : &gDefaultSession; }
void SetVoiceHud(VoiceHud* hud) { gHud = hud != nullptr ? hud : &gDefaultHud; }
void SetVoiceSpeaker(VoiceSpeaker* speaker) { gSpeaker = speaker != nullptr ? speaker : &gDefaultSpeaker; }
// The dereference relies on the setters never storing null. A reference kept across a later setter
// call still names the previous object.
VoiceScene& GetVoiceScene() { return *gScene; }
VoiceSession& GetVoiceSession() { return *gSession; }
VoiceHud& GetVoiceHud() { return *gHud; }
VoiceSpeaker& GetVoiceSpeaker() { return *gSpeaker; }
