// Game: recordings of chosen objects ("<name>.rec" with the objects' start records and their
// place after every tick, "<name>.reca" with the actions pushed onto them per tick), their
// playback into the scene, and the console commands that drive both.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "game/actions/action_list.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_stored.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// The most objects, and fire children of one object, a recording may name.
constexpr int32_t kRecordingMaxObjects = 4096;
// A fire count outside 0 to this limit makes ReadRecordedObject stop before its loop, so a damaged
// count cannot drive a long run of reads.
constexpr int32_t kRecordingMaxFires = 1024;

// The file of a recording name: in the save folder, refused when the name leaves it.
bool RecordingUrl(const BLString& name, const char* extension, BLString& url) {
  if (name.IsEmpty() || !BLPathStaysInDevice(name.GetText())) {
    BLConsolePrintf("?Recording name '%s' is refused: it leaves the save folder", name.GetText());
    return false;
  }
  // For the name "demo" the two files are "save:demo.rec" and "save:demo.reca"; the name is
  // checked before it is joined to the device prefix.
  url = BLString("save:") + name + BLString(extension);
  return true;
}

// The header block is all zeros except for a 1 in its first four bytes. OpenRecordingForRead tests
// both that value and the block's exact size, so a change here must be made there too.
bool OpenRecordingForWrite(BLArchive& archive, const BLString& url) {
  std::vector<uint8_t> header(static_cast<size_t>(Game::kRecordingHeaderSize), 0);
  const uint32_t one = 1;
  std::memcpy(header.data(), &one, sizeof(one));
  return archive.OpenWrite(url.GetText(), header.data(), Game::kRecordingHeaderSize, BLFM_WRITE);
}

// Opens a recording for reading; its header block must be the recordings' own.
bool OpenRecordingForRead(BLArchive& archive, const BLString& url) {
  uint8_t* headerData = nullptr;
  int headerSize = 0;
  if (!archive.OpenRead(url.GetText(), &headerData, &headerSize, BLFM_READ, false)) return false;
  // Takes over the block OpenRead handed out, so it is released on each return below.
  std::unique_ptr<uint8_t[]> header(headerData);
  uint32_t value = 0;
  // With no block, or one shorter than four bytes, the value stays 0 and the test below refuses
  // the file.
  if (header != nullptr && headerSize >= 4) std::memcpy(&value, header.get(), sizeof(value));
  if (headerSize != Game::kRecordingHeaderSize || value != 1) {
    BLConsolePrintf("?Recording '%s' has a header block of %d bytes, not a recording's", url.GetText(), headerSize);
    return false;
  }
  return true;
}

// The unit's own fire object (vehicles and persons), or null.
Actor* RecordingOwnFire(EGenericObject& object) {
  if (auto* vehicle = dynamic_cast<EVehicle*>(&object)) return vehicle->GetFireObject();
  if (auto* person = dynamic_cast<EPerson*>(&object)) return person->GetFireObject();
  return nullptr;
}

// Decides by kind whether a record holds an own-fire entry. Writer and reader both ask this
// function; if they disagreed, everything after that entry would be read from the wrong place.
bool RecordingHasOwnFire(uint32_t kind) { return kind == AK_VEHICLE || kind == AK_PERSON; }

// Keeps the scene's savegame-reading mode while recorded objects are rebuilt, so that their
// model loads keep the fire objects their records restored.
class RecordingReadMode {
 public:
  explicit RecordingReadMode(EScene& scene) : mScene(scene), mWas(scene.mLoadingArchive) {
    // States are dropped on entry and again on exit, so those left by an earlier read do not mix
    // with this recording's, and this recording's do not outlast it.
    DropRestoredEntityStates();
    mScene.mLoadingArchive = true;
  }
  ~RecordingReadMode() {
    // Puts back the value found on entry instead of plain false, so a read that was already going
    // on keeps its mode.
    mScene.mLoadingArchive = mWas;
    DropRestoredEntityStates();
  }
  // A copy would restore the mode and drop the states a second time when it ended.
  RecordingReadMode(const RecordingReadMode&) = delete;
  RecordingReadMode& operator=(const RecordingReadMode&) = delete;

 private:
  EScene& mScene;
  bool mWas;
};

// The command's argument without the blanks around it (a line of several commands leaves the
// one before its separator).
BLString RecordingArgument(const BLString& args) {
  // Moves both ends inwards past spaces and tabs: "  demo " gives "demo". An argument of blanks
  // only gives an empty string, which RecordingUrl refuses as a recording name.
  const char* text = args.GetText();
  size_t begin = 0;
  size_t end = std::strlen(text);
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return BLString(std::string(text + begin, end - begin).c_str());
}

// Answers true even without a game or a matching object, while the begin and play commands pass on
// whether their work succeeded.
bool RecordingCmdRecordObject(const BLString& args) {
  if (Game* game = Game::Get()) game->AddRecordObjects(RecordingArgument(args));
  return true;
}

bool RecordingCmdBegin(const BLString& args) {
  Game* game = Game::Get();
  return game != nullptr && game->StartRecording(RecordingArgument(args));
}

bool RecordingCmdEnd(const BLString& /*args*/) {
  if (Game* game = Game::Get()) game->StopRecording();
  return true;
}

bool RecordingCmdPlay(const BLString& args) {
  Game* game = Game::Get();
  return game != nullptr && game->PlayRecording(RecordingArgument(args));
}

// These objects are built during static initialisation, before a game need exist; that is why the
// handlers ask for the game on each call and cope with null.
BLConsoleCommand gRecordingCmdRecordObject("zq_recordobj", RecordingCmdRecordObject);
BLConsoleCommand gRecordingCmdBegin("zq_beginrecord", RecordingCmdBegin);
BLConsoleCommand gRecordingCmdEnd("zq_endrecord", RecordingCmdEnd);
BLConsoleCommand gRecordingCmdPlay("zq_play", RecordingCmdPlay);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recording

void Game::AddRecordObjects(const BLString& name) {
  // Marks every object whose name matches without regard to case, so one command can mark several.
  // Identifiers are kept, not pointers, because a marked object may be gone by the time it is
  // recorded.
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node))
    if (BLAnsiCompareNoCase(node->mValue->GetName().GetText(), name.GetText()) == 0)
      mRecordObjects.push_back(node->mValue->GetId());
}

// Writes one start record: identifier, kind, number of fire children, each child's identifier and
// record, the own-fire entry for vehicles and persons, and the object's own record last.
// ReadRecordedObject reads in exactly this order.
bool Game::WriteRecordedObject(int32_t id) {
  BLArchive& stream = *mRecordObjectStream;
  EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  if (object == nullptr) {
    BLConsolePrintf("?Recording: object %d is gone", static_cast<int>(id));
    return false;
  }
  const uint32_t kind = object->GetKind();
  stream.WriteInt32(id);
  stream.WriteInt32(static_cast<int32_t>(kind));
  stream.WriteInt32(static_cast<int32_t>(object->mFireObjects.size()));
  for (Actor* fire : object->mFireObjects) {
    // The identifier goes ahead of the fire's record because the reader must create an actor under
    // it before that actor can read the rest.
    stream.WriteInt32(fire->GetId());
    fire->SerializeTo(stream);
  }
  if (RecordingHasOwnFire(kind)) {
    Actor* own = RecordingOwnFire(*object);
    // For a vehicle or person the entry is written even without a fire; -1 then tells the reader
    // that no fire record follows.
    stream.WriteInt32(own != nullptr ? own->GetId() : -1);
    if (own != nullptr) own->SerializeTo(stream);
  }
  object->SerializeTo(stream);
  // Switched on only after the start record is written, so the action file holds what is pushed
  // from that state onwards. The object is handed a bare stream pointer, which StopRecording takes
  // back before the stream is destroyed.
  object->SetActionRecording(true, mRecordActionStream.get());
  return !stream.HasFailed();
}

bool Game::StartRecording(const BLString& name) {
  if (mRecordObjects.empty()) {
    BLConsolePrintf("?Recording: no objects are marked (zq_recordobj)");
    return false;
  }
  // Both names are checked before anything is stopped or replaced, so a refused name leaves a
  // running recording or playback as it was.
  BLString objectUrl;
  BLString actionUrl;
  if (!RecordingUrl(name, ".rec", objectUrl) || !RecordingUrl(name, ".reca", actionUrl)) return false;
  // The marks belong to the new recording; stopping a running one empties them. A playback
  // ends: its streams are replaced by the recording's.
  const std::vector<int32_t> marked = mRecordObjects;
  StopRecording();
  mRecordObjects = marked;
  mPlaying = false;
  mRecordObjectStream = std::make_unique<BLArchive>();
  mRecordActionStream = std::make_unique<BLArchive>();
  const bool opened =
      OpenRecordingForWrite(*mRecordObjectStream, objectUrl) && OpenRecordingForWrite(*mRecordActionStream, actionUrl);
  if (!opened) {
    mRecording = false;
    return false;
  }
  // PlayRecording sets the same version on its streams before reading; the version must be in
  // place before the first value is written here.
  mRecordObjectStream->SetVersion(kRecordingVersion);
  mRecordActionStream->SetVersion(kRecordingVersion);
  mRecording = true;
  mRecordStep = 0;
  // The number of objects is stored only here. The steps that follow carry no count of their own,
  // so playback relies on this one to know how many places each step has.
  mRecordObjectStream->WriteInt32(static_cast<int32_t>(mRecordObjects.size()));
  for (int32_t id : mRecordObjects) {
    if (!WriteRecordedObject(id)) {
      BLConsolePrintf("?Recording '%s' could not be started", name.GetText());
      // Takes the action stream back from the objects already written and closes both files. It
      // also empties the marks, so the objects must be marked again before another try.
      StopRecording();
      return false;
    }
  }
  return true;
}

void Game::RecordStep() {
  if (!mRecording || mRecordObjectStream == nullptr) return;
  // Closes the group of actions pushed since the previous step; a tick without actions leaves just
  // this marker.
  mRecordActionStream->WriteString("endstep");
  mRecordObjectStream->WriteInt32(mRecordStep);
  const EScene* scene = EScene::Get();
  // The places carry no identifiers: their order is that of the start records, so the list must
  // not change while recording runs.
  for (int32_t id : mRecordObjects) {
    const EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (object != nullptr) {
      object->WriteRecordingStep(*mRecordObjectStream);
    } else {
      // An object that has gone keeps its place in the step: the "no position" marker.
      mRecordObjectStream->WriteVec3(
          eng::Vec3(BLArchive::kNoPositionX, BLArchive::kNoPositionY, BLArchive::kNoPositionZ));
      // A missing object still writes a position, a rotation and a string, the three values
      // ReadPlaybackStep reads for each object; leaving one out would shift the rest of the step.
      mRecordObjectStream->WriteMat3(eng::Mat3());
      mRecordObjectStream->WriteString("---");
    }
  }
  // Steps are numbered from 0, so after steps 0, 1 and 2 this holds 3, the total StopRecording
  // reports.
  ++mRecordStep;
}

void Game::StopRecording() {
  // Without a running recording nothing happens, so this call neither ends a playback nor clears
  // the marks.
  if (!mRecording) return;
  if (mRecordObjectStream == nullptr) {
    mRecording = false;
    return;
  }
  // The objects must let go of the action stream before it is destroyed below, or their next
  // action would be written through a dangling pointer. Objects no longer in the scene are
  // skipped.
  const EScene* scene = EScene::Get();
  for (int32_t id : mRecordObjects)
    if (EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr)
      object->SetActionRecording(false, nullptr);
  mRecordObjects.clear();
  // Fetched while the stream still exists, for the messages after closing.
  const BLString objectName = mRecordObjectStream->GetFileName().ToNarrow();
  const bool written = mRecordObjectStream->Close() && mRecordActionStream->Close();
  if (written) {
    BLConsolePrintf("Recording '%s' ended after %d steps", objectName.GetText(), static_cast<int>(mRecordStep));
  } else {
    BLConsolePrintf("?Recording '%s' could not be written", objectName.GetText());
  }
  mRecordObjectStream.reset();
  mRecordActionStream.reset();
  mRecording = false;
}

// ---------------------------------------------------------------------------------------------
// Playback

bool Game::ReadRecordedFire(EScene& scene) {
  BLArchive& stream = *mRecordObjectStream;
  int32_t id = 0;
  if (stream.ReadInt32(id) == 0) return false;
  // Tested before the scene is touched, so a bad identifier removes no actor.
  if (id < 1) {
    BLConsolePrintf("?Recording: fire object identifier %d is refused", static_cast<int>(id));
    return false;
  }
  // An actor already using the identifier gives way to the recorded one. It need not be a fire
  // object: the lookup goes by identifier alone.
  if (Actor* existing = scene.FindActor(id)) scene.RemoveActor(existing);
  Actor* fire = scene.CreateActor(AK_FIRE_OBJECT, id, false);
  if (fire == nullptr || scene.AddActorToRegistries(fire, false) == nullptr) {
    // Serves both failures: an actor that could not be registered is destroyed, and deleting null
    // does nothing.
    delete fire;
    BLConsolePrintf("?Recording: fire object %d cannot be made", static_cast<int>(id));
    return false;
  }
  // The fire's record holds its identifier as well; a different one after reading means the stream
  // is out of step with the layout.
  if (!fire->SerializeFrom(stream) || stream.HasFailed() || fire->GetId() != id) {
    BLConsolePrintf("?Recording: the record of fire object %d is damaged", static_cast<int>(id));
    return false;
  }
  return true;
}

// Rebuilds one object from its start record. The object is created and registered first, then its
// fires, and its own record is read last, when the fires are already in the scene.
bool Game::ReadRecordedObject() {
  BLArchive& stream = *mRecordObjectStream;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  int32_t id = 0;
  int32_t kind = 0;
  stream.ReadInt32(id);
  stream.ReadInt32(kind);
  // One test covers both reads above, because a failure stays set in the stream.
  if (stream.HasFailed()) return false;
  const uint32_t bits = static_cast<uint32_t>(kind);
  // Identifier and kind come from the file, so both are checked before any actor is removed or
  // created.
  if (id < 1 || !IsGameObjectKind(bits)) {
    BLConsolePrintf("?Recording: object %d of kind %d is refused", static_cast<int>(id), static_cast<int>(kind));
    return false;
  }
  if (Actor* existing = scene->FindActor(id)) scene->RemoveActor(existing);
  Actor* actor = scene->CreateActor(bits, id, false);
  if (actor == nullptr || scene->AddActorToRegistries(actor, false) == nullptr) {
    delete actor;
    BLConsolePrintf("?Recording: object %d of kind %d cannot be made", static_cast<int>(id), static_cast<int>(kind));
    return false;
  }
  std::vector<int32_t> fires;
  int32_t fireCount = 0;
  // Zero is a valid count and simply skips the loop; a negative or too large one ends the read.
  if (stream.ReadInt32(fireCount) == 0 || fireCount < 0 || fireCount > kRecordingMaxFires) return false;
  for (int32_t i = 0; i < fireCount; ++i)
    if (!ReadRecordedFire(*scene)) return false;
  if (RecordingHasOwnFire(bits)) {
    int32_t ownId = 0;
    if (stream.ReadInt32(ownId) == 0) return false;
    // -1: the unit had no fire object of its own.
    if (ownId != -1) {
      // The identifier is read again by the fire's own reader.
      if (Actor* existing = scene->FindActor(ownId)) scene->RemoveActor(existing);
      // Only -1 means "no fire"; 0 or -5, for example, gives null here and ends in the refusal
      // below.
      Actor* fire = ownId >= 1 ? scene->CreateActor(AK_FIRE_OBJECT, ownId, false) : nullptr;
      if (fire == nullptr || scene->AddActorToRegistries(fire, false) == nullptr) {
        delete fire;
        BLConsolePrintf("?Recording: the fire object %d of object %d is refused", static_cast<int>(ownId),
                        static_cast<int>(id));
        return false;
      }
      if (!fire->SerializeFrom(stream) || stream.HasFailed()) return false;
    }
  }
  // The object may have been removed with a fire it owned: look it up again.
  actor = scene->FindActor(id);
  if (actor == nullptr || !actor->SerializeFrom(stream) || stream.HasFailed() || actor->GetId() != id) {
    BLConsolePrintf("?Recording: the record of object %d is damaged", static_cast<int>(id));
    return false;
  }
  // Added only once the whole record has been read, and in file order, which is the order of the
  // places in each step.
  mRecordObjects.push_back(id);
  return true;
}

bool Game::PlayRecording(const BLString& name) {
  // A refused name changes nothing.
  BLString objectUrl;
  BLString actionUrl;
  EScene* scene = EScene::Get();
  if (scene == nullptr || !RecordingUrl(name, ".rec", objectUrl) || !RecordingUrl(name, ".reca", actionUrl))
    return false;
  // From here on the current state is given up: a running recording is closed properly first,
  // while its objects and streams still exist.
  StopRecording();
  // Rebuilding removes actors whose identifiers the recording uses, and those may be among the
  // selected ones.
  scene->DeselectAll(false);
  mPlaying = false;
  mRecordObjectStream.reset();
  mRecordActionStream.reset();
  mRecordObjectStream = std::make_unique<BLArchive>();
  mRecordActionStream = std::make_unique<BLArchive>();
  if (!OpenRecordingForRead(*mRecordObjectStream, objectUrl) || !OpenRecordingForRead(*mRecordActionStream, actionUrl)) {
    mRecordObjectStream.reset();
    mRecordActionStream.reset();
    return false;
  }
  mRecordObjectStream->SetVersion(kRecordingVersion);
  mRecordActionStream->SetVersion(kRecordingVersion);
  // The list must hold this recording's objects only, since ReadPlaybackStep reads one place for
  // each entry; ReadRecordedObject fills it.
  mRecordObjects.clear();
  int32_t count = 0;
  bool read = mRecordObjectStream->ReadInt32(count) != 0 && count >= 0 && count <= kRecordingMaxObjects;
  {
    // The mode spans both the reading and the finishing loop, because the restored entity states
    // applied in the second are dropped when it ends.
    RecordingReadMode mode(*scene);
    for (int32_t i = 0; read && i < count; ++i) read = ReadRecordedObject();
    // Every rebuilt actor is finished once all are read, as after a savegame.
    std::vector<int32_t> finished;
    // Identifiers are gathered first and looked up again one by one, so finishing one actor may
    // change the fire lists or remove another without harm. For an object 7 with fires 20 and 21
    // and own fire 30 the order is 20, 21, 30, 7.
    for (int32_t id : mRecordObjects) {
      EGenericObject* object = scene->FindGenericObject(id);
      if (object == nullptr) continue;
      for (Actor* fire : object->mFireObjects) finished.push_back(fire->GetId());
      if (Actor* own = RecordingOwnFire(*object)) finished.push_back(own->GetId());
      finished.push_back(id);
    }
    for (int32_t id : finished) {
      Actor* actor = scene->FindActor(id);
      if (actor == nullptr) continue;
      actor->ResolveReadReferences();
      scene->FinishRestoredActor(actor);
      if (auto* object = dynamic_cast<EGenericObject*>(actor)) {
        ApplyRestoredEntityState(*object);
        // Static objects are left out of the update list, and an object already on it is not added
        // twice.
        if (!object->IsStatic() && !scene->IsUpdateObject(object)) scene->AddUpdateObject(object);
      }
    }
  }
  mFireCursor = -1;
  if (!read) {
    // Objects read before the damage have been finished above and stay in the scene; only the
    // playback itself is given up.
    BLConsolePrintf("?Recording '%s' is damaged", name.GetText());
    mRecordObjectStream.reset();
    mRecordActionStream.reset();
    return false;
  }
  mPlaying = true;
  return true;
}

// Reads one step from each file: the number and places from the objects' file, then the actions up
// to the next "endstep". Actions are replayed as they are read, so those ahead of a damaged one
// have already taken effect.
bool Game::ReadPlaybackStep() {
  BLArchive& objects = *mRecordObjectStream;
  BLArchive& actions = *mRecordActionStream;
  if (objects.ReadInt32(mRecordStep) == 0) return false;
  // The places recording wrote after the step number: read and checked, so that the next step
  // starts where it should.
  for (size_t i = 0; i < mRecordObjects.size(); ++i) {
    // Position and rotation are read only to move past them; the "---" mark after them shows
    // whether the stream is still aligned.
    eng::Vec3 position;
    eng::Mat3 rotation;
    BLString mark;
    objects.ReadVec3(position);
    objects.ReadMat3(rotation);
    objects.ReadString(mark);
    if (objects.HasFailed() || !(mark == "---")) {
      BLConsolePrintf("?Recording: step %d of the objects is damaged", static_cast<int>(mRecordStep));
      return false;
    }
  }
  for (;;) {
    BLString tag;
    if (actions.ReadString(tag) == 0) {
      BLConsolePrintf("?Recording: the actions of step %d are cut short", static_cast<int>(mRecordStep));
      return false;
    }
    // With "action", "action", "endstep" in the file, two records are replayed and the step ends;
    // each "action" tag is followed by a record that ReplayActionRecord must consume whole.
    if (tag == "endstep") return true;
    if (!(tag == "action")) {
      BLConsolePrintf("?Recording: the actions of step %d are damaged", static_cast<int>(mRecordStep));
      return false;
    }
    if (!EActionList::ReplayActionRecord(actions)) return false;
  }
}

void Game::StepRecording() {
  // Recording takes precedence over playback.
  if (mRecording) {
    RecordStep();
  } else if (mPlaying) {
    PlaybackStep();
  }
}

void Game::PlaybackStep() {
  if (!mPlaying || mRecording || mRecordObjectStream == nullptr || mRecordActionStream == nullptr) return;
  // The end is judged by the objects' file alone and only between steps, so a file that stops
  // within a step counts as damaged, not as finished.
  const bool ended = mRecordObjectStream->GetBytesLeft() == 0;
  // The last step number read counts from 0, so 41 is reported as 42 steps.
  if (ended) BLConsolePrintf("Recording played back: %d steps", static_cast<int>(mRecordStep) + 1);
  if (ended || !ReadPlaybackStep()) {
    mPlaying = false;
    mRecordObjectStream.reset();
    mRecordActionStream.reset();
  }
}
