// The freeplay event kinds built so far, by group (medical, fires, technical, crime, persons in
// danger, ...). Each group's file defines one maker that answers for its own type names and
// returns null for any other; the roster asks the groups in turn before it falls back to the
// stand-in of a kind not built yet. A new group adds its maker here and to kGroupMakers.
#pragma once

#include <cstdint>
#include <memory>

class EFreeplayEvent;

namespace fpevents {

// A savegame of an older version holds the base record only for every kind (each was a stand-in
// then), and the controller's record has no length per kind: a built kind reads and writes its
// own fields behind the base record only from this version on (an older archive leaves it as
// Init made it), so an archive of any version reads back what was written to it.
inline constexpr int32_t kKindRecordsVersion = 300;
// The technical incidents' observers store their full state from this version on: the live box
// its spark timer and sparks, the power line its switch (it watches no object), the missing
// person its found flag. An older archive holds their earlier, shorter records.
inline constexpr int32_t kTechObserverRecordVersion = 313;

using GroupMaker = std::unique_ptr<EFreeplayEvent> (*)(const char* typeName);

// The object of a built kind of the roster name, null when no group builds it.
std::unique_ptr<EFreeplayEvent> MakeBuiltKind(const char* typeName);

}  // namespace fpevents
