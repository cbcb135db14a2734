/*
 * Builds, copies, loads, saves and edits prototypes. Construction sets the defaults first; Load
 * then tries the typed form and falls back to XML, and both readers fill the same fields and owned
 * lists. Children, fire children and lights are raw pointers owned by the prototype, so copying
 * clones them and destruction deletes them. Changes to the light list made here also raise a
 * file-wide serial that users of the lights compare to notice them. The persistent model comes
 * last in loading and copying, once the model names are in place.
 */
#include "game/objects/prototype.h"

#include <algorithm>

#include "baselib/codepage.h"
#include "baselib/xml.h"
#include "game/objects/prototype_models.h"
#include "game/objects/prototype_xml.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/terrain_class.h"

using namespace proto_xml;

namespace {

// Each of the three damage states refers to this class until a file, a copy or
// SetStateTerrainClass names another.
constexpr const char* kDefaultStateTerrainClass = "Barricade";

// The number of decimals decides how much of the position survives a save: the container volume
// uses one, the reference points two. With one decimal, 12.34 reads back as 12.3.
void SetVec3(BLXmlElement& element, const eng::Vec3& v, int decimals) {
  SetFloat(element, "x", decimals, v.x);
  SetFloat(element, "y", decimals, v.y);
  SetFloat(element, "z", decimals, v.z);
}

// A missing element gives a default vector and a missing coordinate gives 0, so callers can pass
// the result of FirstChildElement without testing it.
eng::Vec3 ReadVec3(const BLXmlElement* element) {
  if (element == nullptr) return {};
  return {Float(*element, "x", 0.0f), Float(*element, "y", 0.0f), Float(*element, "z", 0.0f)};
}

}  // namespace

// --- Construction ---

Prototype::Prototype(int kind, const BLWString& folder, const BLWString& fileName, bool readNow)
    : mKind(kind), mFolder(folder), mFileName(fileName), mFileNameNarrow(fileName.ToNarrow()) {
  // The defaults must be set before Load, because the file replaces only part of them. The virtual
  // ReadXML and PrototypeFromBinaryXML reached from this constructor are Prototype's own versions;
  // a derived class's overrides do not run until its own construction has begun.
  SetDefaults();
  if (readNow) Load(fileName);
}

Prototype::Prototype(int kind, const BLWString& folder, const BLWString& name, const BLWString& fileName)
    : mKind(kind), mFolder(folder), mName(name), mFileName(fileName), mFileNameNarrow(fileName.ToNarrow()) {
  SetDefaults();
}

// Folder and name stay empty; the narrow file name is taken as given instead of being converted
// back from the wide one.
Prototype::Prototype(int kind, const char* fileName)
    : mKind(kind), mFileName(BLWString(fileName)), mFileNameNarrow(fileName) {
  SetDefaults();
}

// The kind is set in the initialiser list because SetDefaults reads it. CopyFrom then starts from
// empty owned lists and, being called in a constructor, is Prototype's own version even when a
// derived object is being copied.
Prototype::Prototype(const Prototype& other) : mKind(other.mKind) {
  SetDefaults();
  CopyFrom(other);
}

Prototype::~Prototype() {
  RemovePersistentModel();
  DestroyOwned();
}

// Depends on mKind being set already. Persons get terrain class 9, vehicles 1 and the other kinds
// 0. These values last only until a reader or CopyFrom assigns mTerrainClass.
void Prototype::SetDefaults() {
  mTerrainClass = mKind == PT_PERSON ? 9 : mKind == PT_VEHICLE ? 1 : 0;
  for (TerrainClassRef& state : mStateTerrainClasses) state.SetName(kDefaultStateTerrainClass);
}

namespace {
// One counter for all prototypes. Its value has no meaning of its own; a user keeps the last value
// seen and treats a different one as a change.
uint64_t gLightBindingSerial = 0;
}  // namespace

uint64_t GetLightBindingSerial() { return gLightBindingSerial; }
void NoteLightBindingChanged() { ++gLightBindingSerial; }

// The lists hold raw pointers, so their elements are deleted by hand, and clearing them leaves no
// dangling entries behind. The serial is raised because anyone holding on to objects with lights
// must look again. The remaining members free themselves.
void Prototype::DestroyOwned() {
  for (PrototypeChild* child : mChildren) delete child;
  mChildren.clear();
  for (PrototypeFireChild* fireChild : mFireChildren) delete fireChild;
  mFireChildren.clear();
  for (PrototypeLight* light : mLights) delete light;
  mLights.clear();
  NoteLightBindingChanged();
  mContainerVolume.reset();
  mAnimations.clear();
}

// The index is not checked here; the callers pass 0 to 2. The name is taken from the class found
// in the registry, not from the name the reference holds.
BLString Prototype::StateTerrainClassName(int index) const {
  const TerrainClass* state = mStateTerrainClasses[index].Get();
  return state != nullptr ? state->GetName() : BLString();
}

void Prototype::CopyFrom(const Prototype& other) {
  // Without this test a self copy would delete the children, fire children and lights it is about
  // to clone.
  if (&other == this) return;
  mKind = other.mKind;
  mFolder = other.mFolder;
  mName = other.mName;
  mFileName = other.mFileName;
  mFileNameNarrow = other.mFileNameNarrow;
  mIsParticle = other.mIsParticle;
  mModelName = other.mModelName;
  mHalfBurnedModelName = other.mHalfBurnedModelName;
  mFullBurnedModelName = other.mFullBurnedModelName;
  mExplosionEmitter = other.mExplosionEmitter;
  mPlacement = other.mPlacement;
  for (PrototypeChild* child : mChildren) delete child;
  mChildren.clear();
  // Null entries are copied as null, so the positions in both lists match. Children are cloned
  // rather than shared because each prototype deletes its own.
  for (const PrototypeChild* child : other.mChildren) mChildren.push_back(child != nullptr ? child->Clone() : nullptr);
  for (PrototypeFireChild* fireChild : mFireChildren) delete fireChild;
  mFireChildren.clear();
  for (const PrototypeFireChild* fireChild : other.mFireChildren)
    mFireChildren.push_back(fireChild != nullptr ? new PrototypeFireChild(*fireChild) : nullptr);
  mAnimations = other.mAnimations;
  mDefaultAnimation = other.mDefaultAnimation;
  mPhysicsObject.CopyFrom(other.mPhysicsObject);
  mCommands = other.mCommands;
  for (PrototypeLight* light : mLights) delete light;
  mLights.clear();
  // The lights are dereferenced without a null test, here and in both writers, so mLights must not
  // hold null. The copies keep their ids, which is why mNextLightId is copied further down.
  for (const PrototypeLight* light : other.mLights) mLights.push_back(new PrototypeLight(*light));
  NoteLightBindingChanged();
  mCastShadow = other.mCastShadow;
  mReceiveShadow = other.mReceiveShadow;
  mFakeShadow = other.mFakeShadow;
  mLit = other.mLit;
  mAmbient = other.mAmbient;
  mPureAmbient = other.mPureAmbient;
  mReflection = other.mReflection;
  mAlphaReflection = other.mAlphaReflection;
  mCollision = other.mCollision;
  mDirtSpot = other.mDirtSpot;
  mFlags = other.mFlags;
  mShadowCull = other.mShadowCull;
  mContainerVolume.reset(other.mContainerVolume != nullptr ? new PrototypeContainerVolume(*other.mContainerVolume)
                                                           : nullptr);
  mNextLightId = other.mNextLightId;
  mEditingNotes = other.mEditingNotes;
  mTerrainClass = other.mTerrainClass;
  // The state classes are copied by name, through the registry, so each prototype holds a
  // reference of its own.
  for (int i = 0; i < 3; ++i) mStateTerrainClasses[i].SetName(other.StateTerrainClassName(i));
  mReferencePoints = other.mReferencePoints;
  // The built flag and the added sequence sets go together with mAnimations: the settings hold set
  // indices that are right only with these sets, and the flag keeps them from being rebuilt
  // without force.
  mAnimationsBuilt = other.mAnimationsBuilt;
  mAddedSequenceSets = other.mAddedSequenceSets;
  mUseCustomThreshold = other.mUseCustomThreshold;
  mCustomThreshold = other.mCustomThreshold;
  mDirtSpotTexture = other.mDirtSpotTexture;
  mSpecialShader = other.mSpecialShader;
  mSpecExp = other.mSpecExp;
  mSpecMul = other.mSpecMul;
  // The entity pointer itself is not copied, since both prototypes would then remove the same
  // entity. The old entity goes, and a new one is made from the names just copied, only if the
  // source has one.
  RemovePersistentModel();
  if (other.mPersistentEntity != nullptr) CreatePersistentModel();
}

// --- Reading and writing the file ---

void Prototype::Load(const BLWString& fileName) {
  // A typed file that was read ends the search, and the XML form is not opened. When neither form
  // gives a root element the method returns early, so no persistent model is made for a prototype
  // that read nothing.
  if (!ReadBinaryFile(fileName)) {
    BLXmlDocument document;
    if (!document.LoadFile(fileName.GetText())) return;
    const BLXmlElement* root = document.FirstChildElement();
    if (root == nullptr) return;
    ReadXML(*root);
  }
  // Outside the editor the model is made resident at once; the editor makes it on demand.
  if (PrototypeModelHost* host = GetPrototypeModelHost(); host != nullptr && !host->EditorExists())
    CreatePersistentModel();
}

// Uses the same switch value as ReadBinaryFile, so the form that is saved is also the one Load
// tries first.
bool Prototype::Save() const { return zq_loadbinary.GetInt() == 2 ? SaveBinary() : SaveXML(); }

bool Prototype::SaveXML() const {
  BLXmlDocument document(mFileName.GetText());
  auto* root = new BLXmlElement("Prototype");
  WriteXML(*root);
  document.LinkEndChild(root);
  return document.SaveFile();
}

// Appends to the children, fire children, lights and reference points without clearing them, so it
// expects a prototype whose lists are still empty. Settings and commands already present win over
// those of the same name in the file.
void Prototype::ReadXML(const BLXmlElement& root) {
  mName = WideText(root, "Name");
  // Only the exact text "0" turns the attribute off; "1", "2" and "true" all mean a particle.
  mIsParticle = Has(root, "isparticle") && Text(root, "isparticle") != "0";
  if (Has(root, "ModelName")) mModelName = WideText(root, "ModelName");
  if (Has(root, "HalfBurnedModelName")) mHalfBurnedModelName = WideText(root, "HalfBurnedModelName");
  if (Has(root, "FullBurnedModelName")) mFullBurnedModelName = WideText(root, "FullBurnedModelName");
  // Applied to the three names whether or not they came from this file, so the rest of the program
  // sees one form of model name.
  ReplaceOldModelExtension(mModelName);
  ReplaceOldModelExtension(mHalfBurnedModelName);
  ReplaceOldModelExtension(mFullBurnedModelName);
  // The order matches the state indices: normal, half burned, fully burned. A state without an
  // attribute keeps the class it had.
  static const char* const kStateNames[3] = {"TerrainNameN", "TerrainNameHB", "TerrainNameFB"};
  for (int i = 0; i < 3; ++i)
    if (Has(root, kStateNames[i])) mStateTerrainClasses[i].SetName(Text(root, kStateNames[i]));

  // From here on a missing attribute takes the value given in the call, which is not always the
  // constructor's. A root without these keys ends with placement 0 instead of 3 and collision off
  // instead of on.
  mPlacement = Int(root, "Placement", 0);
  mTerrainClass = Int(root, "TerrainClass", 0);
  mCastShadow = Flag(root, "CastShadow", true);
  mReceiveShadow = Flag(root, "ReceiveShadow", true);
  mLit = Flag(root, "Lit", true);
  mAmbient = Flag(root, "Ambient", false);
  mPureAmbient = Flag(root, "PureAmbient", false);
  mCollision = Flag(root, "Collision", false);
  mFakeShadow = Flag(root, "FakeShadow", true);
  mReflection = Flag(root, "Reflection", false);
  mDirtSpot = Flag(root, "DirtSpot", false);
  mAlphaReflection = Flag(root, "AlphaReflection", false);
  mFlags = static_cast<uint32_t>(Int(root, "Flags", 0));
  // The extra attributes can add bits but not clear them. Flags of 16 together with Coolable gives
  // 0x10 | 0x80 = 0x90, or 144. WriteXML stores just the combined number, so the separate
  // attributes are gone after a save.
  if (Flag(root, "Coolable", false)) mFlags |= kFlagCoolable;
  if (Flag(root, "Cutable", false)) mFlags |= kFlagCutable;
  if (Flag(root, "Transportable", false)) mFlags |= kFlagTransportable;
  if (Flag(root, "Shootable", false)) mFlags |= kFlagShootable;
  mSpecExp = Float(root, "SpecExp", 10.0f);
  mSpecMul = Float(root, "SpecMul", 1.0f);
  mUseCustomThreshold = Flag(root, "UseCustomThreshold", false);
  mCustomThreshold = Float(root, "CustomThreshold", 0.0f);
  mShadowCull = Int(root, "ShadowCull", 0);
  mEditingNotes = Int(root, "EditingNotes", 0);

  // Children and fire children: under "Children" when the root has it, else under the root.
  const BLXmlElement* childParent = GroupOrRoot(root, "Children");
  ForEachElement(*childParent, "Child", [this](const BLXmlElement& element) {
    // An element from which no child can be made is skipped, so reading adds no null entries.
    if (PrototypeChild* child = CreateChildFromXML(element)) mChildren.push_back(child);
  });
  ForEachElement(*childParent, "FireChild", [this](const BLXmlElement& element) {
    mFireChildren.push_back(new PrototypeFireChild());
    mFireChildren.back()->ReadXML(element);
  });
  // Must follow the fire child loop, because it works on the list just filled. It gets the
  // prototype's own file name, which need not be the name passed to Load.
  ReadSmutPatches(mFileName, mFireChildren);

  // Clearing first keeps bodies of an earlier description out. A root without the element still
  // counts as loaded, with an empty description.
  mPhysicsObject.Clear();
  if (root.FirstChildElement("PhysicsObject") != nullptr)
    mPhysicsObject.Load(root);
  else
    mPhysicsObject.loaded = true;

  const BLXmlElement* animations = GroupOrRoot(root, "animations");
  for (const BLXmlElement* element = animations->FirstChildElement("animation"); element != nullptr;
       element = element->NextSiblingElement("animation")) {
    if (!Has(*element, "name")) continue;
    AnimationSetting setting;
    setting.mName = Text(*element, "name");
    setting.mMode = Int(*element, "mode", 0);
    setting.mSpeed = Float(*element, "speed", 1.0f);
    // Only the number 1 turns these two on. A missing key means off for every kind, whereas the
    // typed reader starts persons and vehicles with both on.
    setting.mAnimateAlways = Int(*element, "animatealways", 0) == 1;
    setting.mForceUnique = Int(*element, "forceunique", 0) == 1;
    mAnimations.emplace(setting.mName, setting);  // a later setting of the same name is ignored
  }

  mDefaultAnimation = "none";
  if (const BLXmlElement* defanim = root.FirstChildElement("defanim"))
    if (Has(*defanim, "name")) mDefaultAnimation = Text(*defanim, "name");

  const BLXmlElement* commands = GroupOrRoot(root, "commands");
  for (const BLXmlElement* element = commands->FirstChildElement("command"); element != nullptr;
       element = element->NextSiblingElement("command"))
    AddCommand(Text(*element, "name"));

  const BLXmlElement* lights = GroupOrRoot(root, "lights");
  for (const BLXmlElement* element = lights->FirstChildElement("light"); element != nullptr;
       element = element->NextSiblingElement("light")) {
    auto* light = new PrototypeLight();
    // Missing keys read as off or empty, not as the constructor's values.
    light->radiate = light->corona = light->billboard = false;
    light->lightmap = "";
    light->coronaTexture = "";
    light->ReadXml(*element);
    // A stored id is kept and pushes the counter past it; a missing or zero id takes the next free
    // number. Starting at 1, the ids 5, 0, 3 become 5, 6, 3 and leave the counter at 7, because
    // max(7, 4) does not lower it.
    const int32_t id = Int(*element, "id", 0);
    if (id != 0) {
      light->id = id;
      mNextLightId = std::max(mNextLightId, id + 1);
    } else {
      light->id = mNextLightId++;
    }
    mLights.push_back(light);
    NoteLightBindingChanged();
  }

  if (const BLXmlElement* volume = root.FirstChildElement("contvol")) {
    auto box = std::make_unique<PrototypeContainerVolume>();
    box->mExtents = ReadVec3(volume->FirstChildElement("extents"));
    box->mCenter = ReadVec3(volume->FirstChildElement("position"));
    // The numbers go through a local array so that an incomplete rotation changes nothing: with
    // eight numbers the matrix stays as it was constructed.
    float m[9];
    if (ParseFloats(Text(*volume, "rotation"), m, 9) == 9)
      for (int i = 0; i < 9; ++i) box->mRotation.m[i] = m[i];
    mContainerVolume = std::move(box);
  }

  mDirtSpotTexture = WideText(root, "DirtSpotTexture");
  mSpecialShader = Text(root, "SpecialShader");
  if (const BLXmlElement* explosion = root.FirstChildElement("Explosion"))
    if (Has(*explosion, "Emitter")) mExplosionEmitter = WideText(*explosion, "Emitter");

  if (const BLXmlElement* points = root.FirstChildElement("points")) {
    for (const BLXmlElement* point = points->FirstChildElement("point"); point != nullptr;
         point = point->NextSiblingElement("point"))
      mReferencePoints.push_back({Int(*point, "id", 0), ReadVec3(point)});
  }
}

// Fills the given root and does not save it. The elements made with new are handed over through
// LinkEndChild and are not deleted here.
void Prototype::WriteXML(BLXmlElement& root) const {
  // Neither reader looks at the version, so raising it alone does not change how a file is read.
  root.SetAttribute("Version", kFileVersion);
  SetText(root, "Name", mName);
  if (mIsParticle) root.SetAttribute("isparticle", 1);
  SetText(root, "ModelName", mModelName);
  SetText(root, "HalfBurnedModelName", mHalfBurnedModelName);
  SetText(root, "FullBurnedModelName", mFullBurnedModelName);
  root.SetAttribute("Placement", mPlacement);
  SetFlag(root, "CastShadow", mCastShadow);
  SetFlag(root, "ReceiveShadow", mReceiveShadow);
  SetFlag(root, "Lit", mLit);
  SetFlag(root, "Ambient", mAmbient);
  SetFlag(root, "PureAmbient", mPureAmbient);
  SetFlag(root, "Collision", mCollision);
  root.SetAttribute("ShadowCull", mShadowCull);
  root.SetAttribute("Flags", static_cast<int>(mFlags));
  root.SetAttribute("EditingNotes", mEditingNotes);
  root.SetAttribute("TerrainClass", mTerrainClass);
  root.SetAttribute("TerrainNameN", StateTerrainClassName(0).GetText());
  root.SetAttribute("TerrainNameHB", StateTerrainClassName(1).GetText());
  root.SetAttribute("TerrainNameFB", StateTerrainClassName(2).GetText());
  SetFlag(root, "FakeShadow", mFakeShadow);
  SetFlag(root, "Reflection", mReflection);
  SetFlag(root, "DirtSpot", mDirtSpot);
  SetFlag(root, "AlphaReflection", mAlphaReflection);
  SetFloat(root, "SpecExp", 4, mSpecExp);
  SetFloat(root, "SpecMul", 4, mSpecMul);
  SetFlag(root, "UseCustomThreshold", mUseCustomThreshold);
  SetFloat(root, "CustomThreshold", 4, mCustomThreshold);
  if (!mDirtSpotTexture.IsEmpty()) SetText(root, "DirtSpotTexture", mDirtSpotTexture);
  if (!mSpecialShader.IsEmpty()) root.SetAttribute("SpecialShader", mSpecialShader.GetText());

  auto* children = new BLXmlElement("Children");
  for (const PrototypeChild* child : mChildren)
    if (child != nullptr) child->WriteXML(*children);
  for (const PrototypeFireChild* fireChild : mFireChildren)
    if (fireChild != nullptr) fireChild->WriteXML(*children);
  root.LinkEndChild(children);
  // This part does not go into the tree: the fire children are passed on with the file name alone.
  // Calling WriteXML therefore does more than fill the root.
  WriteSmutPatches(mFileName, mFireChildren);

  auto* animations = new BLXmlElement("animations");
  // The map is sorted by name, so the settings are written in that order and not in the order they
  // were read.
  for (const auto& [name, setting] : mAnimations) {
    // Settings that only repeat the scene's default of their name are left out.
    if (!AnimationDiffersFromDefault(&setting)) continue;
    auto* element = new BLXmlElement("animation");
    element->SetAttribute("name", name.GetText());
    element->SetAttribute("mode", setting.mMode);
    // One decimal is kept, so a speed of 1.04 comes back as 1.0. The typed form stores the float
    // itself.
    SetFloat(*element, "speed", 1, setting.mSpeed);
    SetFlag(*element, "animatealways", setting.mAnimateAlways);
    SetFlag(*element, "forceunique", setting.mForceUnique);
    animations->LinkEndChild(element);
  }
  root.LinkEndChild(animations);

  auto* defanim = new BLXmlElement("defanim");
  defanim->SetAttribute("name", mDefaultAnimation.GetText());
  root.LinkEndChild(defanim);

  auto* commands = new BLXmlElement("commands");
  for (const BLString& command : mCommands) {
    auto* element = new BLXmlElement("command");
    element->SetAttribute("name", command.GetText());
    commands->LinkEndChild(element);
  }
  root.LinkEndChild(commands);

  auto* lights = new BLXmlElement("lights");
  for (const PrototypeLight* light : mLights) {
    auto* element = new BLXmlElement("light");
    light->WriteXml(*element);
    lights->LinkEndChild(element);
  }
  root.LinkEndChild(lights);

  if (mContainerVolume != nullptr) {
    auto* volume = new BLXmlElement("contvol");
    auto* position = new BLXmlElement("position");
    SetVec3(*position, mContainerVolume->mCenter, 1);
    auto* extents = new BLXmlElement("extents");
    SetVec3(*extents, mContainerVolume->mExtents, 1);
    volume->SetAttribute("rotation", FormatMatrix(mContainerVolume->mRotation.m).GetText());
    volume->LinkEndChild(position);
    volume->LinkEndChild(extents);
    root.LinkEndChild(volume);
  }

  if (!mExplosionEmitter.IsEmpty()) {
    auto* explosion = new BLXmlElement("Explosion");
    SetText(*explosion, "Emitter", mExplosionEmitter);
    root.LinkEndChild(explosion);
  }

  if (!mReferencePoints.empty()) {
    auto* points = new BLXmlElement("points");
    for (const PrototypeReferencePoint& point : mReferencePoints) {
      auto* element = new BLXmlElement("point");
      element->SetAttribute("id", point.mId);
      SetVec3(*element, point.mPosition, 2);
      points->LinkEndChild(element);
    }
    root.LinkEndChild(points);
  }
}

// --- Children ---

PrototypeChild* Prototype::FindChild(int32_t id) const { return FindInChildList(mChildren, id); }

PrototypeChild* Prototype::AddChild(Prototype* prototype) {
  auto* child = new PrototypeChild(prototype);
  mChildren.push_back(child);
  return child;
}

// The pointer is only compared until it is found, so one that is not in the list is ignored. The
// null test matters because a list may hold null entries, which a search for null would find.
// After the call the caller's pointer is dangling.
void Prototype::RemoveChild(PrototypeChild* child) {
  auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end() || child == nullptr) return;
  delete child;
  mChildren.erase(it);
}

void Prototype::ResolveChildren() { ResolveChildList(mChildren); }

// Covers the children only; fire children are not consulted. This version has no failure to
// report.
bool Prototype::CollectChildPrototypes(std::vector<BLWString>& list) const {
  CollectChildListPrototypes(mChildren, list);
  return true;
}

PrototypeFireChild* Prototype::AddFireChild(FireChildData* data) {
  auto* fireChild = new PrototypeFireChild(data);
  mFireChildren.push_back(fireChild);
  return fireChild;
}

void Prototype::RemoveFireChild(PrototypeFireChild* fireChild) {
  auto it = std::find(mFireChildren.begin(), mFireChildren.end(), fireChild);
  if (it == mFireChildren.end() || fireChild == nullptr) return;
  delete fireChild;
  mFireChildren.erase(it);
}

// Fire children without data are passed over, and the first match in list order wins.
FireChildData* Prototype::FindFireChild(int32_t id) const {
  for (const PrototypeFireChild* fireChild : mFireChildren)
    if (fireChild != nullptr && fireChild->GetData() != nullptr && fireChild->GetData()->mId == id)
      return fireChild->GetData();
  return nullptr;
}

// --- Lights ---

PrototypeLight* Prototype::AddLight(const PrototypeLight* light) {
  auto* added = light != nullptr ? new PrototypeLight(*light) : new PrototypeLight();
  // A copied light gets a new number in place of its source's id, so a light can be duplicated
  // within one prototype and still be told apart.
  added->id = mNextLightId++;
  mLights.push_back(added);
  NoteLightBindingChanged();
  return added;
}

void Prototype::RemoveLight(PrototypeLight* light) {
  auto it = std::find(mLights.begin(), mLights.end(), light);
  if (it == mLights.end() || light == nullptr) return;
  delete light;
  mLights.erase(it);
  NoteLightBindingChanged();
}

// --- Commands ---

bool Prototype::HasCommand(const BLString& name) const {
  return std::any_of(mCommands.begin(), mCommands.end(), [&](const BLString& command) {
    return BLAnsiCompareNoCase(command.GetText(), name.GetText()) == 0;
  });
}

// The first spelling stays: adding "Burn" and then "burn" leaves just "Burn".
void Prototype::AddCommand(const BLString& name) {
  if (!HasCommand(name)) mCommands.push_back(name);
}

void Prototype::RemoveCommand(const BLString& name) {
  for (auto it = mCommands.begin(); it != mCommands.end(); ++it)
    if (BLAnsiCompareNoCase(it->GetText(), name.GetText()) == 0) {
      mCommands.erase(it);
      // Returning at once is needed because erase invalidates the iterator. One removal is enough
      // for a list filled through AddCommand, which admits a name once.
      return;
    }
}

// --- Other accessors ---

BLString Prototype::KnownMaterialOr(const BLString& name, const char* fallback) {
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->FindMaterial(name.GetText()) != nullptr) return name;
  return BLString(fallback);
}

void Prototype::SetStateTerrainClass(int index, const char* className) {
  // An index out of range is ignored, and a null class name is turned into an empty one before it
  // reaches SetName.
  if (index < 0 || index > 2) return;
  mStateTerrainClasses[index].SetName(className != nullptr ? className : "");
}

BLWString Prototype::GetExplosionEffectName() const {
  return BareFileName(mExplosionEmitter);
}

// Bodies alone do not count: two bodies without shapes give false, and bodies with 0 and 3 shapes
// give true.
bool Prototype::HasPhysicsGeometry() const {
  size_t shapes = 0;
  for (const auto& body : mPhysicsObject.bodies) shapes += body->geoms.size();
  return shapes > 0;
}

// The pointer leads into the map and stays valid while that entry exists; adding other settings
// does not move it.
const AnimationSetting* Prototype::GetAnimationSetting(const char* name) const {
  auto it = mAnimations.find(BLString(name));
  return it != mAnimations.end() ? &it->second : nullptr;
}
