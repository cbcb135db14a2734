// The session's script functions: game state, texts and clock, sounds and music, objects made and
// removed by scripts, handle lists, ground and placement, and the freeplay parameters and quests.
#include <cstdio>
#include <cstring>

#include "audio/ambient.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/moddevice.h"
#include "baselib/pathcheck.h"
#include "baselib/stringtable.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/messages3d.h"
#include "game/commands/command.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/person_handle.h"
#include "game/commands/script_services.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// The free-position search's clearance, and the flag value the near search takes without its
// flag.
constexpr float kScriptFreeClearance = 0.5f;
constexpr int32_t kScriptNearSearchFlags = 8192;
// A timed text of a negative time stays this long plus this much per character.
constexpr float kScriptTimedTextBase = 5.0f;
// With both constants, a text of 40 characters stays 5 + 0.2 * 40 = 13 seconds.
constexpr float kScriptTimedTextPerCharacter = 0.2f;
// The object groups of the scene.
constexpr int kScriptLastObjectGroup = 5;

// The freeplay game's mode, or -1 when no freeplay game runs.
int ScriptFreeplayMode() {
  // The order matters: the null test guards the calls on game. The -1 lies below every mode the
  // callers look for, so one comparison rules out both a missing game and a game of another style.
  const Game* game = Game::Get();
  if (game == nullptr || !game->Exists() || !game->IsFreeplayStyle()) return -1;
  return GetSceneFreeplay().GetMode();
}

// A freeplay game runs that is not a campaign map: its parameters may be read and set.
bool ScriptFreeplayParametersOpen() {
  // Mode 2 is the campaign map, as IsCampaignMapFreeplay tests it, and -1 fails the first
  // comparison. Modes 0 and 1 pass.
  const int mode = ScriptFreeplayMode();
  return mode >= 0 && mode != 2;
}

// A freeplay game where quests may be added and finished on this machine.
bool ScriptQuestsOpen() {
  // The pointer is used without a null test of its own: ScriptFreeplayParametersOpen is true only
  // when Game::Get() gave a game, and the && stops before the dereference otherwise. Keep that
  // order.
  const Game* game = Game::Get();
  return ScriptFreeplayParametersOpen() && !session_kind::IsConnectedClient(game->GetSessionKind());
}

EGenericObject* ScriptObjectOf(const GameObject& handle) { return AsGameObject(handle.GetObject()); }

// A game object of the prototype of that name, named and added to the scene; null (nothing
// added) without a scene, without such a prototype, or when its class is not the kind asked
// (0: any game object).
EGenericObject* ScriptCreateFromPrototype(const char* prototypeName, const char* objectName, uint32_t kind) {
  // An empty prototype name is refused like a null one, before any lookup, so callers may hand
  // script arguments straight through.
  EScene* scene = EScene::Get();
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (scene == nullptr || prototypes == nullptr || prototypeName == nullptr || prototypeName[0] == '\0')
    return nullptr;
  Prototype* prototype = prototypes->GetPrototype(BLWString(prototypeName));
  if (prototype == nullptr) return nullptr;
  EGenericObject* object = scene->CreateObjectFromPrototype(prototype, -1);
  if (object == nullptr) return nullptr;
  // The class is known only once the object is built, so a wrong kind is found here. The object
  // has not been given to AddActor yet, so this function still owns it and must delete it before
  // it returns null.
  if (kind != 0 && object->GetKind() != kind) {
    delete object;
    return nullptr;
  }
  // Named before AddActor, so the scene receives the object with its name already set. A null name
  // leaves the one it was created with.
  if (objectName != nullptr) object->SetName(BLWString(objectName));
  // The result comes from what AddActor returns, not from the local pointer, so the caller's
  // handle refers to the actor the scene reports.
  return AsGameObject(scene->AddActor(object, false));
}

// Fills the list with a handle of every game object the test accepts, in identifier order.
template <class Test>
void ScriptFillGameObjects(GenericObjectList& list, const Test& test) {
  // Cleared before the scene test, so without a scene the caller gets an empty list and not its
  // old contents.
  list.Clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The next node is taken from the current one after the test has run, so a test must not remove
  // objects from the scene while the walk goes on.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    // Entries that are not game objects come back as null here and are skipped, so a test always
    // receives a real object by reference.
    EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && test(*object)) list.Add(GenericObject(object));
  }
}

// The same walk as ScriptFillGameObjects, but over the scene's persons, with the same promise: the
// list is emptied first and stays empty without a scene.
template <class Test>
void ScriptFillPersons(PersonList& list, const Test& test) {
  list.Clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person != nullptr && test(*person)) list.Add(Person(person));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Game state

void Game::SetSelectionEnabled(bool on) {
  // Switching off also hides the selection rectangle, which could otherwise stay on screen from a
  // drag under way. Switching on does not show it again.
  mSelectionEnabled = on;
  if (!on && mSelectRectObject != nullptr) mSelectRectObject->SetVisibleBitmask(0);
}

// Every call also prints the count to the console, so a script that polls it each tick fills the
// log. Without a game the count is 0.
int32_t Game::GetGameTick() {
  const Game* game = Get();
  const int32_t ticks = game != nullptr ? game->mTickCount : 0;
  BLConsolePrintf("Game-Tick: %d", ticks);
  return ticks;
}

// Gives 0 without a game, so a caller that divides by the tick length has to allow for that.
float Game::GetClockTickLength() {
  const Game* game = Get();
  return game != nullptr ? game->GetTickLength() : 0.0f;
}

double Game::GetTimerTime() {
  const Game* game = Get();
  return game != nullptr ? game->Now() : 0.0;
}

bool Game::IsMultiplayer() {
  const Game* game = Get();
  return game != nullptr && game->IsMultiplayerSession();
}

// Speed and music level live in console variables, so these four work without a running game. No
// range is checked here.
void Game::SetGameSpeed(float speed) { zq_gamespeed.SetFloat(speed); }
float Game::GetGameSpeed() { return zq_gamespeed.GetFloat(); }
void Game::SetMusicLevel(float level) { zq_musiclevel.SetFloat(level); }
float Game::GetMusicLevel() { return zq_musiclevel.GetFloat(); }

// Counts the selection of this machine's local player only, so the result may differ between the
// machines of a multiplayer session.
int32_t Game::GetSelectionCount() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  return scene->GetPlayerSelection(GetSceneGameSession().GetLocalPlayer()).GetCount();
}

// Only a negative time is replaced by one worked out from the text's length; 0 and above are
// passed on as given.
void Game::ShowTimedTextFor(const char* textId, float seconds) {
  Game* game = Get();
  if (game == nullptr) return;
  if (seconds < 0.0f) {
    // The length measured is that of the looked-up text, so the time follows the language shown.
    // Without a string table the identifier itself is measured. ShowTimedText still receives the
    // identifier, not the text found here.
    const BLStringTable* strings = BLStringTable::GetInstance();
    const BLWString text = strings != nullptr ? strings->Lookup(textId) : BLWString(textId);
    seconds = kScriptTimedTextBase + kScriptTimedTextPerCharacter * static_cast<float>(text.GetLength());
  }
  game->ShowTimedText(textId, seconds);
}

void Game::SetWatchedListName(const char* name) {
  Game* game = Get();
  if (game != nullptr && name != nullptr) game->SetWatchedList(BLString(name));
}

// The pointer leads into the game's own string, so a caller should copy the text if it must
// outlast a later SetWatchedListName or the game itself.
const char* Game::GetWatchedListName() {
  const Game* game = Get();
  return game != nullptr ? game->mWatchedList.GetText() : "";
}

void Game::SetPopUpMenuEnabled(bool pinned) { GetScriptServices().SetPopupMenuPinned(pinned); }
void Game::HideHelpWindow() { GetScriptServices().HideHelpWindow(); }

bool Game::LoadMapByName(const char* name) {
  // The name comes from a script: a device URL or a path whose rest stays inside its device
  // (BLPathStaysInDevice), never an absolute path, a drive or a climb above the root.
  if (name == nullptr || name[0] == '\0' || !BLUrlStaysInDevice(name)) {
    // A null name is printed as an empty text, because %s needs a valid pointer.
    BLConsolePrintf("?Game::LoadMapByName: refused map name '%s'", name != nullptr ? name : "");
    return false;
  }
  // A running game loads the map itself; only when there is none does the name go to the editor's
  // loader. Both paths come after the check above, so neither sees a refused name.
  if (Game* game = Get()) return game->LoadMap(BLWString(name));
  return GetScriptServices().LoadEditorMap(name);
}

// Without a scene the three values are left as they were, so the caller should set them before the
// call.
void Game::GetTimeOfDay(int32_t& hour, int32_t& minute, int32_t& second) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const SceneTime& time = scene->GetTimeOfDay();
  hour = time.hour;
  minute = time.minute;
  second = time.second;
}

void Game::SetTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  if (EScene* scene = EScene::Get()) scene->SetTimeOfDay(hour, minute, second);
}

// Compares as many characters as the prefix has, with case: "amb_01" starts with "amb" but not
// with "Amb". A text shorter than the prefix fails at its end, an empty prefix fits every text,
// and a null on either side gives false.
bool Game::StartsWith(const char* text, const char* prefix) {
  return text != nullptr && prefix != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int32_t Game::GetCommandNames(std::vector<BLString>& names) {
  names.clear();
  for (const ECommand* command : ECommandRegistry::GetAll()) names.push_back(command->GetName());
  return static_cast<int32_t>(names.size());
}

// ---------------------------------------------------------------------------------------------
// Sounds and music

int Game::PlaySample2D(const char* url) {
  // 0 stands for "nothing played" when there is no sound system or no url.
  ESoundSystem* sound = ESoundSystem::Get();
  return sound != nullptr && url != nullptr ? sound->PlaySample2D(BLWString(url).GetText(), false) : 0;
}

int Game::PlaySample3D(const char* url, const eng::Vec4& point, bool loop) {
  ESoundSystem* sound = ESoundSystem::Get();
  return sound != nullptr && url != nullptr
             ? sound->PlaySample3D(BLWString(url).GetText(), point.x, point.y, point.z, loop)
             : 0;
}

bool Game::ReplaySample3D(int handle, const eng::Vec4& point, bool loop) {
  Game* game = Get();
  ASoundRegistry* registry = ASoundRegistry::Get();
  if (game == nullptr || registry == nullptr) return false;
  // The result tells only how the replay went on this machine. The event for the peers is queued
  // whatever it was.
  const bool replayed = registry->ReplaySample3D(handle, point.x, point.y, point.z, loop);
  // The peers know only the host's mirrored (even) handles.
  if (game->IsHostingPeers() && (handle & 1) == 0) {
    // The handle itself is sent, so it must mean the same sound on both sides: handle 6 is passed
    // on, handle 7 stays local. The loop flag travels in second as 1 or 0.
    MPEventValues values;
    values.type = MPE_PLAY_SAMPLE_3D_BY_REF;
    values.integer = handle;
    values.position = eng::Vec4{point.x, point.y, point.z, 1.0f};
    values.second = loop ? 1 : 0;
    game->QueueEvent(game->mEventQueue, values);
  }
  return replayed;
}

int Game::PlaySample3DAndReplace(const char* url, const char* followUp, const eng::Vec4& point) {
  ESoundSystem* sound = ESoundSystem::Get();
  if (sound == nullptr || url == nullptr) return 0;
  // Kept in a named variable so that its buffer lives through the call below. A missing follow-up
  // is passed as an empty text, not as null.
  const BLWString next(followUp != nullptr ? followUp : "");
  return sound->PlaySample3DAndReplace(BLWString(url).GetText(), next.GetText(), point.x, point.y, point.z);
}

void Game::SetSamplePosition(int handle, const eng::Vec4& point, bool immediate) {
  if (ASoundRegistry* registry = ASoundRegistry::Get())
    registry->SetSamplePosition(handle, eng::Vec3{point.x, point.y, point.z}, immediate);
}

void Game::SetSampleVolume(int handle, float volume) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSampleVolume(handle, volume);
}

void Game::StopSample(int handle) {
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->StopSample(handle);
}

// A sample counts as playing for as long as the registry holds its handle; the sound system is not
// asked.
bool Game::IsSamplePlaying(int handle) {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr && registry->IsRegistered(handle);
}

void Game::PlaySoundtrack(const char* name, float level) {
  if (MusicPlayer* music = MusicPlayer::Get(); music != nullptr && name != nullptr) music->PlaySoundtrack(name, level);
}

void Game::StopMusic() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
}

void Game::SetAmbientSoundVolume(const char* soundName, float value) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || soundName == nullptr || !scene->mAmbientSound) return;
  EAmbientSounds& sounds = *scene->mAmbientSound;
  // The script's name is matched without regard to case, while the volume is set under each
  // entry's own spelling. Asking for "wind" thus reaches both "Wind" and "WIND". Entries spelt
  // alike are set more than once, to the same value.
  const BLWString wanted(soundName);
  for (int i = 0; i < sounds.GetSoundCount(); ++i) {
    // SetVolume takes the exact name: it reaches every entry spelt like this one.
    if (BLWideCompareNoCase(sounds.GetName(i).GetText(), wanted.GetText()) == 0)
      sounds.SetVolume(BLWString(sounds.GetName(i)), value);
  }
}

// ---------------------------------------------------------------------------------------------
// Objects

GenericObject Game::CreateObject(const char* prototype, const char* name) {
  // A prototype of another class, such as a person, is refused by the kind test and yields a
  // handle made from null.
  return GenericObject(ScriptCreateFromPrototype(prototype, name, AK_OBJECT));
}

Person Game::CreatePerson(const char* prototype, const char* name) {
  return Person(ToPerson(ScriptCreateFromPrototype(prototype, name, AK_PERSON)));
}

Vehicle Game::CreateVehicle(const char* prototype, const char* name) {
  // dynamic_cast passes null through, so a failed creation ends as a handle made from null without
  // a separate test.
  return Vehicle(dynamic_cast<EVehicle*>(ScriptCreateFromPrototype(prototype, name, AK_VEHICLE)));
}

void Game::RemoveObject(const GenericObject& object) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && object.IsValid()) scene->RemoveGenericObject(object.GetObject());
}

void Game::ShowMessage3D(const GameObject& object, const char* text) {
  const Actor* actor = object.GetObject();
  if (actor == nullptr || text == nullptr) return;
  // The message goes to the middle of the object's box: with z from 2 to 6 it appears at height 4.
  const eng::Vec3& low = actor->GetBoxMin();
  const eng::Vec3& high = actor->GetBoxMax();
  eng::GetMessageQueue3D().Add(eng::Vec3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f},
                               text);
}

void Game::StartParticleEffect(const char* effect, const eng::Vec4& point) {
  ParticleManager* particles = ParticleManager::Get();
  if (particles == nullptr || effect == nullptr) return;
  ParticleEffect* created = particles->CreateEffect(effect);
  if (created == nullptr) return;
  created->SetPosition(eng::Vec3{point.x, point.y, point.z});
  // The session owns what a script starts, until the effect ends or the session goes.
  if (Game* game = Get()) game->AdoptEffect(created);
}

// Handles that are no longer valid are skipped, so a list may be kept by a script while some of
// its objects are removed.
void Game::HideObjects(const GenericObjectList& list) {
  for (int32_t i = 0; i < list.GetLength(); ++i)
    if (const GenericObject* handle = list.Get(i); handle != nullptr && handle->IsValid()) handle->GetObject()->Hide();
}

void Game::ShowObjects(const GenericObjectList& list) {
  for (int32_t i = 0; i < list.GetLength(); ++i)
    if (const GenericObject* handle = list.Get(i); handle != nullptr && handle->IsValid()) handle->GetObject()->Show();
}

// Groups run from 0 to kScriptLastObjectGroup inclusive, so 5 is accepted and 6 is ignored without
// a message. The same bounds hold in the two functions below, which have to change together with
// this one.
void Game::AddToObjectGroup(const GenericObject& object, int group) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && group >= 0 && group <= kScriptLastObjectGroup && object.IsValid())
    scene->AddToSelectionGroup(ScriptObjectOf(object), group);
}

void Game::RemoveFromObjectGroup(const GenericObject& object, int group) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && group >= 0 && group <= kScriptLastObjectGroup && object.IsValid())
    scene->RemoveFromSelectionGroup(ScriptObjectOf(object), group);
}

bool Game::IsInObjectGroup(const GenericObject& object, int group) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && group >= 0 && group <= kScriptLastObjectGroup && object.IsValid() &&
         scene->IsInSelectionGroup(ScriptObjectOf(object), group);
}

// ---------------------------------------------------------------------------------------------
// Handle lists

void Game::GetAllActors(GameObjectList& list) { list.FillByName(nullptr); }
// FillByName takes null as "every actor", as GetAllActors uses it. A missing or empty name must
// therefore be caught here, or a script's slip would return the whole scene.
void Game::GetActorsByName(GameObjectList& list, const char* name) {
  if (name == nullptr || name[0] == '\0') {
    list.Clear();
    return;
  }
  list.FillByName(name);
}
void Game::GetActorsByKind(GameObjectList& list, uint32_t kind) { list.FillByKind(kind); }

void Game::GetAllGameObjects(GenericObjectList& list) {
  ScriptFillGameObjects(list, [](const EGenericObject&) { return true; });
}

// Scripts pass a type code, not a kind, so each object's kind is translated before the comparison.
void Game::GetGameObjectsByType(GenericObjectList& list, int typeCode) {
  ScriptFillGameObjects(list, [typeCode](const EGenericObject& object) {
    return GetTypeCodeOfKind(object.GetKind()) == typeCode;
  });
}

// An empty name gives an empty list and does not find the objects without a name. Names are
// compared without regard to case.
void Game::GetGameObjectsByName(GenericObjectList& list, const char* name) {
  if (name == nullptr || name[0] == '\0') {
    list.Clear();
    return;
  }
  ScriptFillGameObjects(list, [name](const EGenericObject& object) {
    return BLAnsiCompareNoCase(object.GetName().GetText(), name) == 0;
  });
}

// Unlike the search by full name this one heeds case, since it goes through StartsWith. That also
// settles the odd inputs: a null prefix finds nothing, an empty one finds every game object.
void Game::GetGameObjectsByNamePrefix(GenericObjectList& list, const char* prefix) {
  ScriptFillGameObjects(list, [prefix](const EGenericObject& object) {
    return StartsWith(object.GetName().GetText(), prefix);
  });
}

void Game::GetSelectedGameObjects(GenericObjectList& list) {
  ScriptFillGameObjects(list, [](const EGenericObject& object) { return object.IsSelected(); });
}

void Game::GetParamedics(PersonList& list) {
  ScriptFillPersons(list, [](const EPerson& person) { return person.IsParamedic(); });
}

void Game::GetDoctors(PersonList& list) {
  ScriptFillPersons(list, [](const EPerson& person) { return person.IsDoctor(); });
}

// False means that the scene or the object is missing, and the list is then untouched. When
// nothing is near, the result is true with an empty list, so callers must look at the length as
// well.
bool Game::GetObjectsNear(const GameObject& object, GameObjectList& list, float margin, uint32_t kinds) {
  EScene* scene = EScene::Get();
  Actor* actor = object.GetObject();
  if (scene == nullptr || actor == nullptr) return false;
  list.Clear();
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjectsNearObject(actor, margin, kinds)) return true;
  // The results belong to the grid and are read in place, so they are marked as in use for the
  // length of the walk. A return added between the two assignments would leave the mark set.
  grid.mResultsInUse = true;
  for (Actor* found : grid.GetResults()) list.Add(GameObject(found));
  grid.mResultsInUse = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Ground and placement

float Game::GetTerrainHeight(float x, float y) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetTerrainHeight(x, y) : 0.0f;
}

float Game::GetGroundHeight(float x, float y) {
  EScene* scene = EScene::Get();
  // The 0 given without a scene cannot be told from ground that really lies at height 0.
  return scene != nullptr ? scene->mGrid.GetGroundHeight(eng::Vec3{x, y, 32000.0f}) : 0.0f;
}

bool Game::IsInVirtualObjectArea(const eng::Vec4& point, bool ignoreHeight) {
  EScene* scene = EScene::Get();
  return scene != nullptr && scene->mGrid.IsInVirtualObjectArea(point.x, point.y, point.z, ignoreHeight);
}

// The point is both input and output: the search starts from it, and the place is written back
// whether or not one was found. Only w is kept. A script that needs its old point after a failure
// must save it first.
bool Game::FindFreePosition(const GenericObject& object, eng::Vec4& point, float radius) {
  ERouteFinder* finder = ERouteFinder::Get();
  const EGenericObject* mover = ScriptObjectOf(object);
  if (finder == nullptr || mover == nullptr) return false;
  eng::Vec3 place{point.x, point.y, point.z};
  const bool found = finder->FindFreePosition(mover, place, radius, kScriptFreeClearance, 0);
  point = eng::Vec4{place.x, place.y, place.z, point.w};
  return found;
}

bool Game::FindFreePositionNear(const GenericObject& object, eng::Vec4& point, float radius, bool noFlags) {
  ERouteFinder* finder = ERouteFinder::Get();
  const EGenericObject* mover = ScriptObjectOf(object);
  if (finder == nullptr || mover == nullptr) return false;
  eng::Vec3 place{point.x, point.y, point.z};
  // Despite its sense of "no", noFlags set to true is what passes 0; the default-like false passes
  // kScriptNearSearchFlags.
  const bool found = finder->FindFreePositionNear(mover, place, radius, noFlags ? 0 : kScriptNearSearchFlags);
  point = eng::Vec4{place.x, place.y, place.z, point.w};
  return found;
}

// ---------------------------------------------------------------------------------------------
// Freeplay

bool Game::IsSinglePlayerFreeplay() {
  const int mode = ScriptFreeplayMode();
  return mode == 0 || mode == 1;
}

bool Game::IsCampaignMapFreeplay() { return ScriptFreeplayMode() == 2; }

// Asks the game directly, because ScriptFreeplayMode answers -1 both for this case and for no game
// at all.
bool Game::IsScriptedMissionGame() {
  const Game* game = Get();
  return game != nullptr && game->Exists() && !game->IsFreeplayStyle();
}

// The parameter functions from here on share one rule: outside an open freeplay game a getter
// gives 0 and a setter does nothing, so a 0 may mean "not available".
int32_t Game::GetMaxParkingSpace() {
  return ScriptFreeplayParametersOpen() ? GetScriptServices().GetMaxParkingSpace() : 0;
}

void Game::SetMaxParkingSpace(int32_t value) {
  if (ScriptFreeplayParametersOpen()) GetScriptServices().SetMaxParkingSpace(value);
}

float Game::GetGlobalEventFrequencyFactor() {
  return ScriptFreeplayParametersOpen() ? GetScriptServices().GetGlobalEventFrequencyFactor() : 0.0f;
}

void Game::SetGlobalEventFrequencyFactor(float value) {
  if (ScriptFreeplayParametersOpen()) GetScriptServices().SetGlobalEventFrequencyFactor(value);
}

float Game::GetTimeActivePlayerSwitchMP() {
  return ScriptFreeplayParametersOpen() ? GetScriptServices().GetTimeActivePlayerSwitchMP() : 0.0f;
}

void Game::SetTimeActivePlayerSwitchMP(float value) {
  if (ScriptFreeplayParametersOpen()) GetScriptServices().SetTimeActivePlayerSwitchMP(value);
}

bool Game::IsValidFreeplayEventPosition(float x, float y, float z) {
  return ScriptFreeplayParametersOpen() && GetScriptServices().IsValidEventPosition(eng::Vec4{x, y, z, 1.0f});
}

int32_t Game::AddFreeplayQuest(const char* text, float x, float y, float z, int32_t objectId) {
  // -1 marks a refused quest. Once ScriptQuestsOpen has passed, a game is known to exist, so the
  // pointer fetched next needs no null test.
  if (text == nullptr || !ScriptQuestsOpen()) return -1;
  Game* game = Get();
  ScriptServices& services = GetScriptServices();
  // The counter is read, used and raised before the quest is added, so the next call gets a new
  // identifier: at counter 3 this quest is kFirstQuestId + 3 and the following one kFirstQuestId +
  // 4.
  const int32_t counter = services.GetQuestCounter();
  const int32_t questId = kFirstQuestId + counter;
  services.SetQuestCounter(counter + 1);
  // The script's text is an argument and not the format, so a percent sign in it is shown as it
  // stands.
  const BLWString wide = BLWString::FromFormat(u"%S", text);
  const eng::Vec4 point{x, y, z, 1.0f};
  services.AddObjectiveEvent(questId, wide, point, objectId);
  // The peers are sent the identifier chosen here and do not count for themselves, so a quest has
  // the same number on every machine.
  if (game->IsHostingPeers()) {
    MPEventValues values;
    values.type = MPE_SHOW_FREEPLAY_EVENT;
    values.integer = questId;
    values.position = point;
    values.second = objectId;
    values.text = wide;
    game->QueueEvent(game->mEventQueue, values);
  }
  return questId;
}

bool Game::FinishFreeplayQuest(int32_t questId, bool solved, int32_t points) {
  // Identifiers below kFirstQuestId cannot come from AddFreeplayQuest, the -1 of a refused quest
  // included when a script passes it on.
  if (questId < kFirstQuestId || !ScriptQuestsOpen()) return false;
  Game* game = Get();
  ScriptServices& services = GetScriptServices();
  if (solved) {
    // Points count only while a modification is in use.
    if (!zq_mod.GetWString().IsEmpty()) services.SetPoints(services.GetPoints() + points);
    // Sixteen characters hold any 32-bit number: the longest, -2147483648, takes eleven and the
    // closing zero.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", services.GetPoints());
    services.SetNavigatorPoints(text);
    if (game->IsHostingPeers()) {
      MPEventValues values;
      // The event carries the new total in integer and this quest's share in second. It has to
      // follow SetPoints: with 200 points and 50 more counted, it sends 250 and 50.
      values.type = MPE_FREEPLAY_SCORE;
      values.integer = services.GetPoints();
      values.second = points;
      game->QueueEvent(game->mEventQueue, values);
    }
    if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlayLocalSample2D(kQuestPointsSound, false);
  }
  // Reached for failed quests too: only the score, its event and the sound depend on solved.
  services.FinishObjectiveEvent(questId, solved, points);
  return false;
}
