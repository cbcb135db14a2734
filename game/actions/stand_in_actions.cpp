// Stand-ins of action classes still to come: their arguments and, for the animation switch,
// the animation.
#include "game/actions/stand_in_actions.h"

#include "baselib/archive.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

// Keeps an action's arguments in two forms: mStored, a list of small records that can be archived,
// and mArgs, the slots set from the same values. Each Put method appends a record and sets the
// slot in one go, so the two stay in step. Writing walks the records; reading checks a stored list
// in full and then replays it through the Put methods. Clearing empties both forms and the text.
void EActionStandInArgs::ClearArguments() {
  mStored.clear();
  mArgs.Clear();
  mText = BLString();
}

void EActionStandInArgs::PutObject(int slot, EGenericObject* object) {
  mStored.push_back({static_cast<uint8_t>(slot), 1, object != nullptr ? object->GetId() : -1, 0.0f});
  mArgs.SetObject(slot, object);
}

void EActionStandInArgs::PutInt(int slot, int32_t value) {
  mStored.push_back({static_cast<uint8_t>(slot), 2, value, 0.0f});
  mArgs.SetInt(slot, value);
}

void EActionStandInArgs::PutFloat(int slot, float value) {
  mStored.push_back({static_cast<uint8_t>(slot), 3, 0, value});
  mArgs.SetFloat(slot, value);
}

// The slot gets the characters of mText, not the caller's pointer. There is a single mText, so one
// text per action is what this can hold.
void EActionStandInArgs::PutText(int slot, const char* text) {
  mText = text;
  mStored.push_back({static_cast<uint8_t>(slot), 4, 0, 0.0f});
  mArgs.SetPointer(slot, mText.GetText());
}

void EActionStandInArgs::WriteArguments(BLArchive& archive) const {
  archive.WriteUInt8(static_cast<uint8_t>(mStored.size()));
  for (const Stored& stored : mStored) {
    archive.WriteUInt8(stored.slot);
    archive.WriteUInt8(stored.kind);
    // Kind 3 is a float and 4 the text; kinds 1 (object identifier) and 2 (integer) share the
    // integer form. ReadArguments must branch the same way.
    if (stored.kind == 3) {
      archive.WriteFloat(stored.value);
    } else if (stored.kind == 4) {
      archive.WriteString(mText);
    } else {
      archive.WriteInt32(stored.number);
    }
  }
}

bool EActionStandInArgs::ReadArguments(BLArchive& archive) {
  uint8_t count = 0;
  archive.ReadUInt8(count);
  // The count is checked before it sizes the list.
  if (archive.HasFailed() || count > EActionInfo::kSlots) return false;
  std::vector<Stored> stored(count);
  BLString text;
  for (Stored& entry : stored) {
    archive.ReadUInt8(entry.slot);
    archive.ReadUInt8(entry.kind);
    if (archive.HasFailed() || entry.slot < 1 || entry.slot > EActionInfo::kSlots || entry.kind < 1 || entry.kind > 4)
      return false;
    if (entry.kind == 3) {
      archive.ReadFloat(entry.value);
    } else if (entry.kind == 4) {
      archive.ReadString(text);
    } else {
      archive.ReadInt32(entry.number);
    }
    if (archive.HasFailed()) return false;
  }
  // Reached only when the list was read and checked to its end, so a failed read leaves the old
  // arguments in place.
  ClearArguments();
  const EScene* scene = EScene::Get();
  for (const Stored& entry : stored) {
    switch (entry.kind) {
      case 1:
        // A negative identifier, no scene or an object not found gives null, which PutObject
        // records as -1.
        PutObject(entry.slot, scene != nullptr && entry.number >= 0 ? scene->FindGenericObject(entry.number) : nullptr);
        break;
      case 2: PutInt(entry.slot, entry.number); break;
      case 3: PutFloat(entry.slot, entry.value); break;
      default: PutText(entry.slot, text.GetText()); break;
    }
  }
  return true;
}


// --- Gangster role: throwing and fist fights ---
// --- end of gangster role ---
