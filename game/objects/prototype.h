// Prototype: the template of one kind of model-bearing object (plain object, house, person,
// vehicle): its models in the three damage states, how they are lit and shadowed, the terrain
// class its footprint gives to the route finder, the flags its objects start with, its child
// objects and fire children, animation settings, commands, lights, physics description and
// optional container volume. Read from and written to prototype files (".zqp"), as XML or in the
// typed form (prototype_binary.cpp).
// The prototype manager owns every prototype and keys it by file name; objects refer to their
// prototype by pointer and never own it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/stringless.h"
#include "engine/math.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_fire_child.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_data_files.h"
#include "game/scene/terrain_class.h"
#include "physics/physics_object.h"

class BLBinaryXmlElement;
class BLXmlElement;
class FireChildData;
namespace eng {
class Entity;
class Model;
}

// Per-animation play settings of a prototype: the scene's animation setting of the name (the
// animation controller plays these) and whether it came from the scene's defaults.
struct AnimationSetting : public AnimationInfo {
  bool mFromDefaults = false;
};

// The container volume of a prototype: a box with centre, half extents and rotation.
struct PrototypeContainerVolume {
  eng::Vec3 mCenter;
  eng::Vec3 mExtents;
  eng::Mat3 mRotation;
};

// A reference point of a prototype (optional root "points" of "point" elements).
struct PrototypeReferencePoint {
  int32_t mId = 0;
  eng::Vec3 mPosition;
};

// Counts the changes that can decide whether a game object has lights to refresh: a prototype's
// light list changed, or an object was bound to another prototype. The scene's lights pass keeps
// the objects with lights and walks them again only when this or its object registry changed.
uint64_t GetLightBindingSerial();
void NoteLightBindingChanged();

class Prototype {
 public:
  // Object kinds: 0, 4 and 6 plain object, 1 person, 2 house, 3 vehicle, 5 open house.
  enum Type : int {
    PT_OBJECT = 0,
    PT_PERSON = 1,
    PT_HOUSE = 2,
    PT_VEHICLE = 3,
    PT_OBJECT_4 = 4,
    PT_OPEN_HOUSE = 5,
    PT_OBJECT_6 = 6,
  };
  // How the editor and the map reader set an object onto the ground.
  enum PlacementMode : int32_t {
    PM_NONE = 0,
    PM_AXIS_ALIGNED = 1,
    PM_BOX_EDGES = 2,
    PM_ALIGNED_CORNERS = 3,
    PM_SAMPLED = 4,
    PM_USE_PHYSICS = 5,
    PM_CUSTOM = 6,
  };
  // Flags the root's extra attributes set in mFlags.
  static constexpr uint32_t kFlagTransportable = 0x10;
  static constexpr uint32_t kFlagCoolable = 0x80;
  static constexpr uint32_t kFlagShootable = 0x100;
  static constexpr uint32_t kFlagCutable = 0x200;
  static constexpr int kFileVersion = 258;

  // Every field at its default; reads the file at once when `readNow` is set.
  Prototype(int kind, const BLWString& folder, const BLWString& fileName, bool readNow);
  // A new prototype of the editor, named; reads nothing.
  Prototype(int kind, const BLWString& folder, const BLWString& name, const BLWString& fileName);
  // A prototype of that kind and file that reads nothing (the scene's tests).
  Prototype(int kind, const char* fileName);
  Prototype(const Prototype& other);
  Prototype& operator=(const Prototype&) = delete;
  virtual ~Prototype();

  virtual void CopyFrom(const Prototype& other);
  virtual PrototypeChild* FindChild(int32_t id) const;
  virtual void ResolveChildren();
  virtual bool CollectChildPrototypes(std::vector<BLWString>& list) const;
  virtual void WriteXML(BLXmlElement& root) const;
  virtual void ReadXML(const BLXmlElement& root);
  // The typed form of the same tree (prototype_binary.cpp): numbers keep their full precision,
  // and the lights carry their engine-light keys, which only this form stores.
  virtual void WriteBinaryXML(BLBinaryXmlElement& root) const;
  virtual void PrototypeFromBinaryXML(const BLBinaryXmlElement& root);

  // Reads the file: with zq_loadbinary at 2 the typed form first (under the name ending
  // ".zqp"), the XML form when that cannot be read. A file neither reader accepts leaves the
  // defaults.
  void Load(const BLWString& fileName);
  // Writes the file in the form zq_loadbinary selects (2: typed, else UTF-16 XML under the
  // prototype's own file name); true when written.
  bool Save() const;
  // Writes the typed form to the file name ending ".zqp"; true when written.
  bool SaveBinary() const;
  bool SaveXML() const;

  // --- Children and fire children ---
  PrototypeChild* AddChild(Prototype* prototype);
  void RemoveChild(PrototypeChild* child);
  PrototypeFireChild* AddFireChild(FireChildData* data);
  void RemoveFireChild(PrototypeFireChild* fireChild);
  FireChildData* FindFireChild(int32_t id) const;

  // --- Lights ---
  PrototypeLight* AddLight(const PrototypeLight* light);
  void RemoveLight(PrototypeLight* light);

  // --- Commands (names compare ignoring case) ---
  bool HasCommand(const BLString& name) const;
  void AddCommand(const BLString& name);
  void RemoveCommand(const BLString& name);

  // --- Other accessors ---
  // Refers to the class of that name (none for an unknown name); index 0 to 2.
  void SetStateTerrainClass(int index, const char* className);
  // The explosion effect's name without device, folders and extension.
  BLWString GetExplosionEffectName() const;
  // Whether the physics description has at least one shape.
  bool HasPhysicsGeometry() const;
  const AnimationSetting* GetAnimationSetting(const char* name) const;

  // --- Persistent model and animation settings (prototype_models.cpp) ---
  // The object kind of the persistent entity: a game entity, the engine class that shows a model.
  static constexpr int kPersistentEntityKind = 2;
  // Makes the hidden entity that keeps the model resident (nothing when it exists or when no
  // model host is installed); particle prototypes cache their effect instead.
  void CreatePersistentModel();
  // Takes the persistent entity out of the engine.
  void RemovePersistentModel();
  // Rebuilds the animation settings from the sequences of the entity's model (a temporary
  // entity of the model when null); only once unless forced.
  void PrototypeAnimations(eng::Entity* entity, bool force);
  // Settings by animation name; "none" (any case) stands for no animation. Setters change
  // nothing for "none" or an unknown name.
  void SetAnimationMode(const BLString& name, int32_t mode);
  int32_t GetAnimationMode(const BLString& name) const;
  void SetAnimationSpeed(const BLString& name, float speed);
  float GetAnimationSpeed(const BLString& name) const;
  void SetAnimateAlways(const BLString& name, bool on);
  bool GetAnimateAlways(const BLString& name) const;
  void SetForceUnique(const BLString& name, bool on);
  bool GetForceUnique(const BLString& name) const;
  bool HasAnimationOfType(int32_t type) const;
  // False only when the setting came from the scene's default of its name and still matches it
  // (speeds within 0.05); the writers leave such settings out.
  bool AnimationDiffersFromDefault(const AnimationSetting* setting) const;
  // The editor's setters of the surface settings: they refresh the editor's preview.
  void SetSpecExp(float value);
  void SetSpecMul(float value);
  void SetUseCustomThreshold(bool on);
  void SetCustomThreshold(float value);

  // What the scene reads.
  int GetType() const { return mKind; }
  // The file name in narrow text (the scene's and the network's key).
  const BLString& GetFileName() const { return mFileNameNarrow; }

  int32_t mKind;
  BLWString mFolder;
  BLWString mName;
  BLWString mFileName;
  BLString mFileNameNarrow;  // mFileName in narrow text
  bool mIsParticle = false;  // mModelName names a particle effect
  BLWString mModelName;
  BLWString mHalfBurnedModelName;
  BLWString mFullBurnedModelName;
  BLWString mExplosionEmitter;
  int32_t mPlacement = PM_ALIGNED_CORNERS;
  std::vector<PrototypeChild*> mChildren;          // owned
  std::vector<PrototypeFireChild*> mFireChildren;  // owned
  std::map<BLString, AnimationSetting, BLStringLess> mAnimations;
  BLString mDefaultAnimation{"none"};
  PhysicsObject mPhysicsObject;
  std::vector<BLString> mCommands;
  std::vector<PrototypeLight*> mLights;  // owned
  bool mCastShadow = true;
  bool mReceiveShadow = true;
  bool mFakeShadow = true;
  bool mLit = true;
  bool mAmbient = false;
  bool mPureAmbient = false;
  bool mReflection = false;
  bool mAlphaReflection = false;
  bool mCollision = true;
  bool mDirtSpot = false;
  bool mUseCustomThreshold = false;
  float mCustomThreshold = 0.0f;
  BLWString mDirtSpotTexture;
  BLString mSpecialShader;
  float mSpecExp = 10.0f;
  float mSpecMul = 1.0f;
  uint32_t mFlags = 0;
  int32_t mShadowCull = 0;
  std::unique_ptr<PrototypeContainerVolume> mContainerVolume;
  int32_t mNextLightId = 1;
  int32_t mEditingNotes = 0;
  int32_t mTerrainClass = 0;
  // Normal, half burned, fully burned; held by name so that a reload of the classes finds them.
  TerrainClassRef mStateTerrainClasses[3];
  std::vector<PrototypeReferencePoint> mReferencePoints;
  bool mAnimationsBuilt = false;
  eng::Entity* mPersistentEntity = nullptr;
  // The sequence sets the settings were built with beyond the model's own (a person's default
  // set): every later entity of the prototype gets them too, so that the settings' set indices
  // hold for it (the engine keeps added sets per entity).
  std::vector<std::shared_ptr<const eng::Model>> mAddedSequenceSets;

 protected:
  // The name when the scene knows a fire material of that name, else the fallback (also without
  // a scene).
  static BLString KnownMaterialOr(const BLString& name, const char* fallback);
  // The terrain class name of a state (empty when the registry has none of its name).
  BLString StateTerrainClassName(int index) const;

 private:
  // Reads the typed form when zq_loadbinary is 2 and the file holds it; false otherwise.
  bool ReadBinaryFile(const BLWString& fileName);
  void SetDefaults();
  void DestroyOwned();
  AnimationSetting* FindAnimation(const BLString& name);
  const AnimationSetting* FindAnimation(const BLString& name) const;
  void ApplyToPreview();
};
