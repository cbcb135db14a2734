// Finding prototypes again after the prototype manager read them anew (a switch of
// modification, game/scene/scene_reload.h): every holder of a prototype looks it up again by
// file name, so that nothing keeps pointing at destroyed data. The scene's reload walks its
// actors with these; the vehicle function modules rebind what they keep through
// EVehicleFunction::RebindPrototypes.
//
// Main thread only.
#pragma once

#include <memory>

class EGenericObject;
class EObject;
class Prototype;
class PrototypeLookup;

// The prototype the lookup now has under the file name of the one given; null for none (and
// for null).
Prototype* LookUpPrototypeAgain(PrototypeLookup& lookup, const Prototype* prototype);
// A game object: its prototype, and the animation entry it plays (by name; none when the new
// prototype lacks it). An object whose prototype is gone keeps the name as its missing
// prototype's, as when a map names a prototype that cannot be read. An object without a
// prototype is left alone.
void RebindObjectPrototype(EGenericObject& object, PrototypeLookup& lookup);
// A part object that a vehicle function module owns outside the scene (none: nothing to do).
void RebindPartPrototype(const std::unique_ptr<EObject>& part, PrototypeLookup& lookup);
