// The sentence rules of voice control: what each word does when it is queued, and what the head
// of the queue does with the whole sentence. Accepted sentences are confirmed with numbered
// speech samples; a cell, position or location nobody can take and failed go-home and empty-car
// orders are voiced with the error sound; every other rejection is silent.
#include <vector>

#include "audio/voice/voice_commands.h"
#include "audio/voice/voice_game.h"
#include "baselib/cvar.h"

namespace {

// The vehicle words: unit name, the order menu's browser (department) that must be open, and the
// sample spoken in the order windows. The trans-evac menu speaks sample index + 1.
struct VehicleWord {
  const char* unit;
  int department;
  int browserSample;
};

// A vehicle word's value is an index into this table, so the order of the rows matters: moving one
// changes which unit a spoken word stands for and which sample the trans-evac menu plays. GTF at
// index 1, for instance, speaks sample 2 there.
constexpr VehicleWord kVehicleWords[] = {
    {"RW", VD_FIRE, 1},       {"GTF", VD_FIRE, 2},        {"TLF", VD_FIRE, 3},       {"DLK", VD_FIRE, 4},
    {"FLB", VD_FIRE, 5},      {"LPF", VD_FIRE, 6},        {"DEKON", VD_FIRE, 7},     {"TFMB", VD_FIRE, 8},
    {"LF", VD_FIRE, 9},       {"STW", VD_POLICE, 10},     {"MTW", VD_POLICE, 11},    {"SW", VD_POLICE, 12},
    {"WAW", VD_POLICE, 13},   {"GTW", VD_POLICE, 14},     {"PHC", VD_POLICE, 15},    {"FLIGHT", VD_POLICE, 17},
    {"NEF", VD_AMBULANCE, 18}, {"RTW", VD_AMBULANCE, 19}, {"RHF", VD_AMBULANCE, 20}, {"ITW", VD_AMBULANCE, 21},
    {"RHC", VD_AMBULANCE, 22}, {"FGRI", VD_THW, 23},      {"ASF", VD_THW, 24},       {"FGRR", VD_THW, 25},
    {"FGRB", VD_THW, 26},     {"FGRT", VD_THW, 27},       {"TRL", VD_THW, 28},       {"SEKHC", VD_POLICE, 16},
};
// Taken from the table itself, so that a new row widens the range checks in EVoiceVehicleToken
// without a second edit.
constexpr int kVehicleWordCount = static_cast<int>(sizeof(kVehicleWords) / sizeof(kVehicleWords[0]));

// Indexed by a crew word's value. DOG LEADER has to stay last, because EVoiceCrewToken::OnQueued
// recognises it by kCrewWordCount - 1.
constexpr const char* kCrewWords[] = {"FIREFIGHTER", "FIREFIGHTERMASK", "FIREFIGHTERABC", "DIVER", "POLICEMAN",
                                      "SHOOTER",     "SHARP SHOOTER",   "PROFILER",       "SCOUT", "ENGINEER",
                                      "PARAMEDICS",  "DOCTOR",          "DOG LEADER"};
constexpr int kCrewWordCount = static_cast<int>(sizeof(kCrewWords) / sizeof(kCrewWords[0]));

// The department tabs of the trans-evac menu.
constexpr const char* kDepartmentTabs[] = {"Fire Dept", "Police", "Ambulance", "THW"};

// Speech samples of the acknowledgements.
constexpr int kSampleVehicleInBrowser = 29;
// Crew indexes 0 to 11 give samples 30 to 41. Index 12 would land on 42, the acceptance sample,
// which is why the dog leader has a number of its own.
constexpr int kSampleCrewBase = 30;
constexpr int kSampleFirstWordAccepted = 42;
constexpr int kSampleCrewAdded = 43;
constexpr int kSampleCrewRemoved = 44;
constexpr int kSampleVehicleAdded = 45;
constexpr int kSampleVehicleRemoved = 46;
constexpr int kSampleOrderSent = 47;
constexpr int kSampleSendTo = 48;
// Added to the letter's value as it is, whereas the cell lookup takes that value plus one.
constexpr int kSampleColumnBase = 49;
constexpr int kSampleRowBase = 75;
constexpr int kSampleToLocation = 103;
constexpr int kSampleCameraWord = 118;
// Camera slots count from 1 and the three bases lie three apart: slots 1 to 3 give 119 to 121 for
// stored, 122 to 124 for recalled and 125 to 127 for deleted. A fourth slot would run into the
// next range.
constexpr int kSampleCameraStoredBase = 118;
constexpr int kSampleCameraRecalledBase = 121;
constexpr int kSampleCameraDeletedBase = 124;
// Identifier 0 is refused before this base is added, so location 1 speaks sample 128, just after
// the last camera sample.
constexpr int kSampleLocationBase = 127;
// Departments 0 to 3 give 165 to 168; the next number already belongs to the dog leader.
constexpr int kSampleOrderWindowBase = 165;
constexpr int kSampleDogLeader = 169;
// Radio answers in the vehicle's voice folder.
constexpr int kCallVehicleNumberBase = 54;
constexpr int kCallMovesTo = 105;
// The radio answers are numbered separately from the speech samples above, so the two sets of
// bases must not be mixed.
constexpr int kCallColumnBase = 106;
constexpr int kCallRowBase = 131;

// A camera move aims this far before the point, and is not made when the camera is this close.
constexpr float kCameraBackOff = 2000.0f;
constexpr float kCameraMoveMinimum = 50.0f;
// Closer than this to the map's edge the camera uses its alternative second value.
constexpr float kCameraEdgeDistance = 500.0f;

void PlaySample(int sample) { GetVoiceSpeaker().Play(VoiceSpeechSampleUrl(sample)); }

void PlaySamples(int first, int second) {
  GetVoiceSpeaker().PlaySequence(VoiceSpeechSampleUrl(first), VoiceSpeechSampleUrl(second));
}

void PlaySamples(int first, int second, int third) {
  GetVoiceSpeaker().PlaySequence(VoiceSpeechSampleUrl(first), VoiceSpeechSampleUrl(second),
                                 VoiceSpeechSampleUrl(third));
}

void PlayError() { GetVoiceSpeaker().Play(kVoiceErrorSampleUrl); }

// Null counts as no match, so a caller can test a place in the sentence without first checking
// that a word is there.
bool IsKind(const EVoiceToken* token, int32_t kind) { return token != nullptr && token->GetKind() == kind; }

// The kind is compared before the value, because a number or location token can hold the same
// integer as a command.
bool IsWord(const EVoiceToken* token, int32_t command) {
  return IsKind(token, VT_COMMAND) && token->GetValue() == command;
}

// Issues a command for the selected vehicle: exactly one object, a vehicle, must be selected.
bool IssueVoiceOrder(const char* command, int32_t targetId, const eng::Vec4* position, int flag) {
  // With nothing, a group or something other than a vehicle selected, no command is issued and the
  // caller learns it from the false.
  if (!GetVoiceScene().GetSelection().singleVehicle) return false;
  return GetVoiceSession().IssueCommand(command, targetId, position, flag);
}

// "MoveTo" the position, else "FlyTo" there.
bool MoveSelectedVehicle(const eng::Vec4& position) {
  // The || stops at the first accepted command, so the vehicle gets one order at most. FlyTo has
  // its turn only after MoveTo was refused.
  return IssueVoiceOrder("MoveTo", 0, &position, 0) || IssueVoiceOrder("FlyTo", 0, &position, 0);
}

// Moves the camera so that it looks at the point from its current orientation; nothing when it
// is already within reach of that place.
void MoveCamera(const eng::Vec4& target) {
  VoiceScene& scene = GetVoiceScene();
  VoiceCamera camera;
  if (!scene.GetCamera(camera)) return;
  const eng::Vec3 point{target.x, target.y, target.z};
  // Picked before the rotation is built, because the viewing direction and the move added below
  // must use the same value. At a distance of exactly 500 the normal one still applies.
  const float second = scene.GetDistanceToOuterBoundary(point) < kCameraEdgeDistance ? camera.b2 : camera.b;
  const eng::Mat3 rotation = eng::EulerToMatrix(eng::Vec3{camera.a, second, camera.c});
  // The first column of the rotation serves as the viewing direction.
  const eng::Vec3 forward{rotation(0, 0), rotation(1, 0), rotation(2, 0)};
  // Backing off along the view keeps the point in the line of sight. With a direction of (1, 0, 0)
  // and a point at x = 5000, the eye goes to x = 3000.
  const eng::Vec3 eye = point - forward * kCameraBackOff;
  if ((camera.position - eye).Length() <= kCameraMoveMinimum) return;
  // Reached only when a new move follows, so a camera that is close enough keeps the moves it has.
  // Clearing first lets the new target replace earlier ones.
  scene.ClearCameraMoves();
  scene.AddCameraMove(eye, eng::Vec4{camera.a, second, camera.c, camera.d}, 1.0f, 1, 0);
}

// A position word that no selected vehicle took moves the camera there when camera control is
// on, the game runs and nothing is selected (done); otherwise the error sound (rejected).
VoiceResult MoveCameraOrReject(const eng::Vec4& position) {
  // Callers come here after MoveSelectedVehicle has failed. If anything is selected, the failure
  // concerns that selection, so the camera stays where it is and the error sound is played.
  if (zq_voicecamctrl.GetBool() && !GetVoiceScene().IsPaused() && GetVoiceScene().GetSelection().count == 0) {
    MoveCamera(position);
    return VR_DONE;
  }
  PlayError();
  return VR_REJECTED;
}

// Range-checked lookup for the trans-evac branch of EVoiceVehicleToken::Execute, which does not
// check the index itself.
const char* VehicleUnitName(int32_t index) {
  return index >= 0 && index < kVehicleWordCount ? kVehicleWords[index].unit : "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command words

EVoiceCommandToken::~EVoiceCommandToken() {
  // Runs for a completed sentence as well as for a dropped one, so the placement begun in OnQueued
  // does not outlast the word that began it.
  if (GetValue() == VC_SENDTO) GetVoiceSession().CancelOrderPlacement();
}

// These three words have to open a sentence. Anywhere but in a queue of one they answer VR_RESTART
// instead of joining the words before them.
VoiceResult EVoiceCommandToken::GetQueuePolicy(const EVoiceCommands& queue) const {
  switch (GetValue()) {
    case VC_SELECT:
    case VC_GOHOME:
    case VC_EMPTYCAR:
      return queue.GetCount() == 1 ? VR_INCOMPLETE : VR_RESTART;
    default:
      return VR_INCOMPLETE;
  }
}

// Words that need nothing further act here and end the sentence with VR_DONE. Words that wait for
// more return VR_INCOMPLETE and leave their work to Execute.
VoiceResult EVoiceCommandToken::OnQueued(EVoiceCommands& queue) {
  VoiceHud& hud = GetVoiceHud();
  switch (GetValue()) {
    case VC_QUIT: {
      const VoiceSelection selection = GetVoiceScene().GetSelection();
      // Only a single vehicle of the local player is deselected. Any other selection stays, and
      // the word still counts as done.
      if (selection.count == 1 && selection.singleVehicle && selection.localPlayerUnit) GetVoiceScene().DeselectAll();
      return VR_DONE;
    }
    case VC_SENDTO:
      // SendVehicleOrder is the condition that acts, so it stands last: it must not run unless
      // this word heads the queue and the vehicle window is shown. The window is closed only after
      // the order has gone out.
      if (queue.GetToken(0) == this && hud.IsVehicleInfoShown() && hud.SendVehicleOrder(true)) {
        hud.SetOrderPlacement(true);
        hud.CloseVehicleInfo();
        return VR_INCOMPLETE;
      }
      return VR_REJECTED;
    case VC_BRIEFING:
    case VC_OBJECTIVES:
    case VC_MAP:
    case VC_TIPS:
    case VC_QUEST:
      return VR_REJECTED;
    case VC_MAINMENU: {
      VoiceSession& session = GetVoiceSession();
      // The menu opens outside freeplay and in freeplay mode 2. In the other freeplay modes the
      // word is used up without effect.
      if (!(session.IsFreeplay() && session.GetFreeplayMode() != 2)) hud.OpenMenu();
      return VR_DONE;
    }
    case VC_CAMERA:
      if (queue.GetCount() != 1) return VR_REJECTED;
      PlaySample(kSampleCameraWord);
      return VR_INCOMPLETE;
    default:
      return VR_INCOMPLETE;
  }
}

// Judges the whole sentence from its head by the number and kinds of the words queued so far.
// VR_INCOMPLETE means that the words may still grow into a valid sentence.
VoiceResult EVoiceCommandToken::Execute(EVoiceCommands& queue) {
  VoiceScene& scene = GetVoiceScene();
  VoiceSession& session = GetVoiceSession();
  VoiceHud& hud = GetVoiceHud();
  const int count = queue.GetCount();
  const EVoiceToken* second = queue.GetToken(1);
  const EVoiceToken* third = queue.GetToken(2);
  switch (GetValue()) {
    case VC_SELECT: {
      if (count == 1) return VR_INCOMPLETE;
      if (count != 2 || !IsKind(second, VT_NUMBER)) return VR_REJECTED;
      std::vector<VoiceVehicle> vehicles;
      scene.GetVehicles(vehicles);
      for (const VoiceVehicle& vehicle : vehicles) {
        // Compares the spoken number with the vehicle's number, while the selection below goes by
        // its id. The first match wins.
        if (vehicle.number != second->GetValue()) continue;
        scene.DeselectAll();
        scene.SelectVehicle(vehicle.id);
        return VR_DONE;
      }
      GetVoiceSpeaker().Play(kVoiceNoVehicleSampleUrl);
      return VR_REJECTED;
    }
    case VC_GOHOME:
    case VC_EMPTYCAR: {
      const char* command = GetValue() == VC_GOHOME ? "GoHome" : "EmptyCar";
      // The selected vehicle is itself the target of the command. A refusal is told by the error
      // sound alone; the sentence is complete either way and returns VR_DONE.
      if (!IssueVoiceOrder(command, scene.GetSelection().vehicleId, nullptr, 1)) PlayError();
      return VR_DONE;
    }
    case VC_SWITCH_FIRE:
    case VC_SWITCH_POLICE:
    case VC_SWITCH_AMBULANCE:
    case VC_SWITCH_TEC: {
      // Relies on the four switch commands being consecutive and in the order of kDepartmentTabs:
      // fire gives 0 and THW gives 3.
      const int department = GetValue() - VC_SWITCH_FIRE;
      // An open trans-evac menu takes the word first, so the mission and cut-scene conditions
      // below do not apply to it.
      if (hud.IsTransEvacShown()) {
        hud.TransEvacSelectDepartment(kDepartmentTabs[department]);
        return VR_DONE;
      }
      if (session.IsOrderMenuLocked()) return VR_REJECTED;
      if (session.IsCutScene() && !hud.VehicleInfoAcceptsInput()) return VR_REJECTED;
      if (!session.HasRunningMission() || session.IsMissionInputLocked()) return VR_REJECTED;
      hud.OpenOrderMenu(department);
      PlaySample(kSampleOrderWindowBase + department);
      return VR_DONE;
    }
    case VC_CLOSE:
      // Closes one layer per sentence: with a base window open the browsers are left alone, and a
      // second "close" is needed for them.
      if (hud.IsBaseWindowOpen()) {
        hud.SlideBaseWindowClosed();
        return VR_DONE;
      }
      if (session.IsOrderPlacementWaiting()) return VR_REJECTED;
      hud.CloseBrowsers();
      return VR_DONE;
    case VC_SEND:
      // The vehicle window has priority. If it is not shown or its order is refused, the
      // trans-evac menu gets the word.
      if (hud.IsVehicleInfoShown() && hud.SendVehicleOrder(false)) {
        hud.CloseVehicleInfo();
        hud.CloseBrowsers();
        PlaySample(kSampleOrderSent);
        return VR_DONE;
      }
      if (hud.IsTransEvacShown()) {
        hud.TransEvacSendTeam();
        PlaySample(kSampleOrderSent);
        return VR_DONE;
      }
      return VR_REJECTED;
    case VC_SENDTO: {
      if (count == 1) return VR_INCOMPLETE;
      if (count == 2 && IsKind(second, VT_LOCATION)) {
        const int32_t identifier = second->GetValue();
        eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
        // The order of the conditions matters: FindVoiceLocation has to fill the position before
        // PlaceOrder uses it.
        if (identifier == 0 || identifier == -1 || !scene.FindVoiceLocation(identifier, position) ||
            !session.PlaceOrder(position))
          return VR_REJECTED;
        PlaySamples(kSampleSendTo, kSampleLocationBase + identifier);
        return VR_DONE;
      }
      // A letter is half a cell, so the sentence waits for the row number. Any other second word
      // ends it.
      if (count == 2) return IsKind(second, VT_LETTER) ? VR_INCOMPLETE : VR_REJECTED;
      if (count == 3 && IsKind(second, VT_LETTER) && IsKind(third, VT_NUMBER)) {
        const int column = second->GetValue();
        const int row = third->GetValue();
        eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
        // Letter value 2 and number 5 look up cell (3, 5) and are confirmed with samples 48, 51
        // and 80.
        if (!scene.GetVoiceCellPosition(column + 1, row, position) || !session.PlaceOrder(position))
          return VR_REJECTED;
        PlaySamples(kSampleSendTo, kSampleColumnBase + column, kSampleRowBase + row);
        return VR_DONE;
      }
      return VR_REJECTED;
    }
    case VC_CAMERA: {
      if (count == 1) return VR_INCOMPLETE;
      if (IsKind(second, VT_CAMPOS)) {
        const int slot = second->GetValue();
        // Slots are spoken from 1 and passed on from 0. Slot 0 is refused first, since it would
        // become -1.
        if (slot == 0 || !hud.RecallCameraPosition(slot - 1)) return VR_REJECTED;
        PlaySample(kSampleCameraRecalledBase + slot);
        return VR_DONE;
      }
      if (IsWord(second, VC_SET) || IsWord(second, VC_DELETE)) {
        // "Camera set" and "camera delete" still lack their slot, so the sentence stays open for a
        // third word.
        if (count == 2) return VR_INCOMPLETE;
        if (count != 3 || !IsKind(third, VT_CAMPOS) || third->GetValue() == 0) return VR_REJECTED;
        const int slot = third->GetValue();
        if (IsWord(second, VC_SET)) {
          if (!hud.StoreCameraPosition(slot - 1)) return VR_REJECTED;
          PlaySample(kSampleCameraStoredBase + slot);
        } else {
          if (!hud.DeleteCameraPosition(slot - 1)) return VR_REJECTED;
          PlaySample(kSampleCameraDeletedBase + slot);
        }
        return VR_DONE;
      }
      return VR_REJECTED;
    }
    // These words have a meaning only after a crew, vehicle or camera word, so a sentence that
    // starts with one is rejected.
    case VC_ADDCREW:
    case VC_REMOVECREW:
    case VC_ADDVEHICLE:
    case VC_REMOVEVEHICLE:
    case VC_SET:
    case VC_DELETE:
      return VR_REJECTED;
    default:
      // VC_QUIT and VC_BRIEFING to VC_MAINMENU: their OnQueued has ended the sentence.
      return VR_INCOMPLETE;
  }
}

// ---------------------------------------------------------------------------------------------
// Positions and locations

VoiceResult EVoiceLetterToken::OnQueued(EVoiceCommands& queue) {
  // While a vehicle is being ordered, a position completes a send-to sentence for it.
  if (GetVoiceHud().IsVehicleInfoShown()) queue.QueueCommandFirst(new EVoiceCommandToken(VC_SENDTO));
  // With the send-to word now at the head, the letter is the second word.
  // EVoiceCommandToken::Execute then waits for the number and places the order, and this token's
  // own Execute is not the one that judges the sentence.
  return VR_INCOMPLETE;
}

VoiceResult EVoiceLetterToken::Execute(EVoiceCommands& queue) {
  // A lone letter waits for its row number.
  if (queue.GetCount() != 2) return VR_INCOMPLETE;
  const EVoiceToken* number = queue.GetToken(1);
  if (!IsKind(number, VT_NUMBER)) return VR_REJECTED;
  const int column = GetValue();
  const int row = number->GetValue();
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  if (!GetVoiceScene().GetVoiceCellPosition(column + 1, row, position)) {
    PlayError();
    return VR_REJECTED;
  }
  // The vehicle is asked first; the camera is only the fallback.
  if (MoveSelectedVehicle(position)) {
    const VoiceSelection vehicle = GetVoiceScene().GetSelection();
    // The answer comes in the selected vehicle's voice. Vehicle 3 sent to letter value 2 and row 5
    // speaks samples 57, 105, 108 and 136 of its folder.
    GetVoiceSpeaker().PlaySequence(VoiceCallSampleUrl(vehicle.gender, kCallVehicleNumberBase + vehicle.vehicleNumber),
                                   VoiceCallSampleUrl(vehicle.gender, kCallMovesTo),
                                   VoiceCallSampleUrl(vehicle.gender, kCallColumnBase + column),
                                   VoiceCallSampleUrl(vehicle.gender, kCallRowBase + row));
    return VR_DONE;
  }
  return MoveCameraOrReject(position);
}

VoiceResult EVoiceLocationToken::Execute(EVoiceCommands& queue) {
  (void)queue;
  const int32_t identifier = GetValue();
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  // 0 and -1 are never looked up as locations. An unknown identifier is rejected without a sound,
  // unlike a known one that nobody can go to.
  if (identifier == 0 || identifier == -1 || !GetVoiceScene().FindVoiceLocation(identifier, position))
    return VR_REJECTED;
  if (MoveSelectedVehicle(position)) {
    PlaySamples(kSampleToLocation, kSampleLocationBase + identifier);
    return VR_DONE;
  }
  return MoveCameraOrReject(position);
}

// A number only completes a sentence begun by another word, so at the head it is rejected. The
// same holds for a camera slot below.
VoiceResult EVoiceNumberToken::Execute(EVoiceCommands& queue) {
  (void)queue;
  return VR_REJECTED;
}

VoiceResult EVoiceCamPosToken::Execute(EVoiceCommands& queue) {
  (void)queue;
  return VR_REJECTED;
}

// ---------------------------------------------------------------------------------------------
// Vehicles and crews

VoiceResult EVoiceVehicleToken::OnQueued(EVoiceCommands& queue) {
  VoiceHud& hud = GetVoiceHud();
  // Without the trans-evac menu there is nothing to check yet; Execute then tests the word against
  // the order windows.
  if (!hud.IsTransEvacShown()) return VR_INCOMPLETE;
  const int32_t index = GetValue();
  // In the trans-evac menu the vehicle has to come first, followed by the add or remove word.
  if (queue.GetCount() != 1 || index < 0 || index >= kVehicleWordCount) return VR_REJECTED;
  if (!hud.TransEvacOffersUnit(kVehicleWords[index].unit)) return VR_REJECTED;
  PlaySamples(index + 1, kSampleFirstWordAccepted);
  return VR_INCOMPLETE;
}

VoiceResult EVoiceVehicleToken::Execute(EVoiceCommands& queue) {
  VoiceHud& hud = GetVoiceHud();
  const int32_t index = GetValue();
  if (hud.IsTransEvacShown()) {
    // Still waiting for the add or remove word that OnQueued invited with its acceptance sample.
    if (queue.GetCount() != 2) return VR_INCOMPLETE;
    const EVoiceToken* word = queue.GetToken(1);
    if (!IsKind(word, VT_COMMAND)) return VR_REJECTED;
    if (word->GetValue() == VC_ADDVEHICLE && hud.TransEvacAddVehicle(VehicleUnitName(index))) {
      PlaySample(kSampleVehicleAdded);
      return VR_DONE;
    }
    if (word->GetValue() == VC_REMOVEVEHICLE && hud.TransEvacRemoveVehicle(VehicleUnitName(index))) {
      PlaySample(kSampleVehicleRemoved);
      return VR_DONE;
    }
    return VR_REJECTED;
  }
  // The order windows.
  if (index < 0 || index >= kVehicleWordCount) return VR_REJECTED;
  const VehicleWord& vehicle = kVehicleWords[index];
  // In the order windows the vehicle word is a full sentence, but it counts only while its own
  // department's browser is open and the unit is available.
  if (!hud.IsBrowserShown(vehicle.department) || !GetVoiceSession().IsVehicleUnitAvailable(vehicle.unit))
    return VR_REJECTED;
  hud.SelectBrowserUnit(vehicle.department, vehicle.unit);
  PlaySamples(vehicle.browserSample, kSampleVehicleInBrowser);
  return VR_DONE;
}

VoiceResult EVoiceCrewToken::OnQueued(EVoiceCommands& queue) {
  VoiceHud& hud = GetVoiceHud();
  // Crew words exist only as the start of a sentence and only while one of the two crew-handling
  // windows is open.
  if (queue.GetCount() != 1 || !(hud.IsVehicleInfoShown() || hud.IsTransEvacShown())) return VR_REJECTED;
  const int32_t index = GetValue();
  if (index < 0 || index >= kCrewWordCount) return VR_REJECTED;
  // Either window may offer the crew type; one of them is enough.
  if (!hud.VehicleInfoHasCrewType(kCrewWords[index]) && !hud.TransEvacOffersUnit(kCrewWords[index]))
    return VR_REJECTED;
  PlaySamples(index == kCrewWordCount - 1 ? kSampleDogLeader : kSampleCrewBase + index, kSampleFirstWordAccepted);
  return VR_INCOMPLETE;
}

VoiceResult EVoiceCrewToken::Execute(EVoiceCommands& queue) {
  if (queue.GetCount() != 2) return VR_INCOMPLETE;
  const EVoiceToken* word = queue.GetToken(1);
  if (!IsKind(word, VT_COMMAND)) return VR_REJECTED;
  const int32_t index = GetValue();
  const char* crew = index >= 0 && index < kCrewWordCount ? kCrewWords[index] : "";
  VoiceHud& hud = GetVoiceHud();
  if (word->GetValue() == VC_ADDCREW) {
    // The vehicle window is tried first and the trans-evac menu only if that fails, so one
    // sentence changes one team. Removal below works the same way.
    if (!hud.AddCrew(crew) && !hud.TransEvacAddPersonnel(crew)) return VR_REJECTED;
    PlaySample(kSampleCrewAdded);
    return VR_DONE;
  }
  if (word->GetValue() == VC_REMOVECREW) {
    if (!hud.RemoveCrew(crew) && !hud.TransEvacRemovePersonnel(crew)) return VR_REJECTED;
    PlaySample(kSampleCrewRemoved);
    return VR_DONE;
  }
  return VR_REJECTED;
}
