// Helpers the game object's stored forms share with their tests and fuzz targets.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class EFirehose;
class EGenericObject;
class ERouterPath;

// The prototype file name a stored record names, as it is looked up: an older ".yqp" extension
// of the file's own name becomes ".zqp".
BLWString StoredPrototypeFileName(const BLWString& stored);
// The dummy prototype that stands in for a missing one of the prototype kind:
// "mod:Prototypes/<Objects|Persons|Houses|Vehicles|OpenHouses>/Dummy/missing[_floor].zqp".
BLWString DummyPrototypeFileName(uint32_t kind);
// The prototype kind of a game object's actor kind (1 person, 2 house, 3 vehicle, 5 enterable
// house, 0 plain object), which chooses the dummy of an archived object.
uint32_t PrototypeKindOfActor(uint32_t actorKind);

// What a client does when the owner house of an object changes (a person enters or leaves the
// enterable house of that identifier, none for a negative one); the houses install it.
using OwnerHouseHook = void (*)(EGenericObject& object, int32_t houseId);
void SetOwnerHouseHook(OwnerHouseHook hook);

// The route node at a distance: the last node whose distance is at most it (0 for none).
int32_t RouteNodeAtDistance(const ERouterPath& route, float distance);
// The distance along the route of the point of the route nearest to `point` in x and y.
float RouteDistanceOf(const ERouterPath& route, const eng::Vec3& point);

// The hose a stored record or a delta names for an object: the scene's hose of that identifier
// when the object is one of its ends (the hose unlinks its ends when it goes), else none.
EFirehose* StoredHoseOf(const EGenericObject& object, int32_t hoseId);

// The scene archive version from which a game object's record ends with the object it pulls
// (mPulledObjectID); older records leave it at none.
inline constexpr int32_t kPulledObjectArchiveVersion = 293;
// The scene archive version from which the name of the animation that plays is followed by how
// far it has run (GetAnimationTimes); older records start it again from its beginning.
inline constexpr int32_t kAnimationTimeArchiveVersion = 301;

// A rotation as a normalised quaternion (x, y, z, w) in a 4-vector, as the archive form and the
// delta carry it, and back.
eng::Vec4 RotationToQuatVector(const eng::Mat3& rotation);
eng::Mat3 QuatVectorToRotation(const eng::Vec4& quaternion);

// A savegame's record of a game object is read before the object has its entities: the physics
// bodies and the particle effect it stored are kept, by the object's identifier, until the
// object is finished. ApplyRestoredEntityState hands what was kept for the object to its
// entities and drops it (nothing when nothing was kept); an object written again before that
// writes what is kept for it. DropRestoredEntityStates forgets everything kept (before and after
// each savegame read).
void ApplyRestoredEntityState(EGenericObject& object);
bool HasRestoredEntityState(const EGenericObject& object);
// The animation the record says was playing (empty when none was, or nothing is kept).
BLString RestoredAnimationOf(const EGenericObject& object);
void DropRestoredEntityStates();
