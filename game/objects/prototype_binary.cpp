// The typed form of a prototype file: the tree of the XML form with typed attribute values
// (integers, floats, texts), read first when zq_loadbinary is 2. Numbers keep their full
// precision here; the surface values and the container rotation stay texts as in the XML form,
// and the lights carry the engine light's three keys that only this form stores.
#include <algorithm>
#include <cstdio>

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_xml.h"
#include "game/scene/scene_cvars.h"

using namespace proto_xml;

namespace {

// The element is linked before it is filled, so callers write straight into the tree through the
// returned pointer. They do not delete it.
BLBinaryXmlElement* AppendElement(BLBinaryXmlElement& parent, const char* name) {
  auto* element = new BLBinaryXmlElement(name);
  parent.LinkEndChild(element);
  return element;
}

// Writes x, y and z as floats without rounding. Lights pass their four-component points through
// here, so the fourth component is not stored.
void WritePoint(BLBinaryXmlElement& parent, const char* name, const eng::Vec3& v) {
  BLBinaryXmlElement* point = AppendElement(parent, name);
  point->SetFloatAttribute("x", v.x);
  point->SetFloatAttribute("y", v.y);
  point->SetFloatAttribute("z", v.z);
}

// A point's coordinates; missing ones keep their values.
void ReadPoint(const BLBinaryXmlElement* point, eng::Vec3& v) {
  if (point == nullptr) return;
  point->QueryFloatAttribute("x", &v.x);
  point->QueryFloatAttribute("y", &v.y);
  point->QueryFloatAttribute("z", &v.z);
}

// The fourth component is set to 1 in every case, even when the element is missing, since the file
// does not hold it. The other three keep their old values where the file lacks them.
void ReadPoint(const BLBinaryXmlElement* point, eng::Vec4& v) {
  eng::Vec3 xyz{v.x, v.y, v.z};
  ReadPoint(point, xyz);
  v = {xyz.x, xyz.y, xyz.z, 1.0f};
}

// A decimal number stored as text; `missing` when absent or not a text.
float DecimalText(const BLBinaryXmlElement& element, const char* name, float missing) {
  BLWString text;
  if (!element.QueryWStringAttribute(name, text)) return missing;
  return static_cast<float>(BLXmlTextToDouble(text.GetText()));
}

// Colours are unsigned but stored as a signed integer, so one with the top bit set is negative in
// the file. 0xFF000000 is stored as -16777216, and the cast here restores the same bits.
uint32_t Colour(const BLBinaryXmlElement& element, const char* name, uint32_t value) {
  int stored = 0;
  return element.QueryIntAttribute(name, &stored) ? static_cast<uint32_t>(stored) : value;
}

// The keys must match those in ReadLight, which looks them up by name; a key renamed on one side
// would quietly leave that field at its old value on reading.
void WriteLight(const PrototypeLight& light, BLBinaryXmlElement& element) {
  element.SetIntAttribute("id", light.id);
  element.SetBoolAttribute("radiate", light.radiate);
  element.SetBoolAttribute("corona", light.corona);
  element.SetBoolAttribute("billboard", light.billboard);
  element.SetBoolAttribute("visionlight", light.dynamic);
  element.SetFloatAttribute("visionlightintens", light.dynamicIntensity);
  element.SetFloatAttribute("visionlightzoffset", light.lightHeight);
  // The offset is the exception to full precision: it is written as whole numbers in one text, and
  // the casts cut towards zero. An offset of 2.9, -2.9, 4 is stored as "2, -2, 4".
  element.SetAttribute("offset", BLString::FromFormat("%i, %i, %i", static_cast<int>(light.offset.x),
                                                      static_cast<int>(light.offset.y),
                                                      static_cast<int>(light.offset.z)));
  element.SetFloatAttribute("flashfreq", light.flashFrequency);
  element.SetFloatAttribute("flashoffs", light.flashOffset);
  element.SetFloatAttribute("coronasize", light.coronaSize);
  element.SetIntAttribute("color", static_cast<int>(light.color));
  element.SetAttribute("lightmap", light.lightmap);
  element.SetAttribute("coronatex", light.coronaTexture);
  element.SetBoolAttribute("capintensity", light.capIntensity);
  element.SetFloatAttribute("ilimit", light.intensityLimit);
  element.SetIntAttribute("lighttype", light.lightType);
  element.SetIntAttribute("lightvis", light.visibility);
  element.SetIntAttribute("burnstatus", light.burnStatus);
  element.SetBoolAttribute("brightlight", light.brightLight);
  element.SetBoolAttribute("darklight", light.darkLight);
  BLBinaryXmlElement* points = AppendElement(element, "points");
  for (const eng::Vec4& corner : light.corners) WritePoint(*points, "point", {corner.x, corner.y, corner.z});
  // Written even when there are no lit polygons, so that the polygon switch is kept and the reader
  // empties its list.
  BLBinaryXmlElement* polydata = AppendElement(element, "polydata");
  polydata->SetBoolAttribute("polygon", light.polygon);
  for (const LitPolygon& lit : light.litPolygons) {
    BLBinaryXmlElement* litElement = AppendElement(*polydata, "litpolygon");
    litElement->SetIntAttribute("litpolycolor", static_cast<int>(lit.color));
    litElement->SetBoolAttribute("textured", lit.textured);
    litElement->SetAttribute("texture", lit.texture);
    for (const eng::Vec4& p : lit.points) WritePoint(*litElement, "point", {p.x, p.y, p.z});
  }
}

// Every key present replaces its field; missing keys keep theirs.
void ReadLight(const BLBinaryXmlElement& element, PrototypeLight& light) {
  element.QueryIntAttribute("id", &light.id);
  element.QueryBoolAttribute("radiate", &light.radiate);
  element.QueryBoolAttribute("corona", &light.corona);
  element.QueryBoolAttribute("billboard", &light.billboard);
  element.QueryBoolAttribute("visionlight", &light.dynamic);
  element.QueryFloatAttribute("visionlightintens", &light.dynamicIntensity);
  element.QueryFloatAttribute("visionlightzoffset", &light.lightHeight);
  BLString offset;
  if (element.QueryStringAttribute("offset", offset)) {
    int x = 0, y = 0, z = 0;
    // A space in the format matches any run of blanks, including none, so both "1, 2, 3" and
    // "1,2,3" are read. Unless three numbers are found, the offset stays as it was.
    if (std::sscanf(offset.GetText(), "%d , %d , %d", &x, &y, &z) == 3)
      light.offset = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
  }
  element.QueryFloatAttribute("flashfreq", &light.flashFrequency);
  element.QueryFloatAttribute("flashoffs", &light.flashOffset);
  element.QueryFloatAttribute("coronasize", &light.coronaSize);
  // Passing the current colour as the fallback keeps it when the key is missing, like the direct
  // queries around it.
  light.color = Colour(element, "color", light.color);
  element.QueryStringAttribute("lightmap", light.lightmap);
  element.QueryStringAttribute("coronatex", light.coronaTexture);
  element.QueryBoolAttribute("capintensity", &light.capIntensity);
  element.QueryFloatAttribute("ilimit", &light.intensityLimit);
  element.QueryIntAttribute("lighttype", &light.lightType);
  element.QueryIntAttribute("lightvis", &light.visibility);
  element.QueryIntAttribute("burnstatus", &light.burnStatus);
  element.QueryBoolAttribute("brightlight", &light.brightLight);
  element.QueryBoolAttribute("darklight", &light.darkLight);
  if (const BLBinaryXmlElement* points = element.FirstChildElement("points")) {
    int k = 0;
    // The bound of 4 keeps the index inside the corners: further points are ignored, and with
    // fewer the remaining corners keep their values.
    for (const BLBinaryXmlElement* point = points->FirstChildElement("point"); point != nullptr && k < 4;
         point = point->NextSiblingElement("point"), ++k)
      ReadPoint(point, light.corners[k]);
  }
  if (const BLBinaryXmlElement* polydata = element.FirstChildElement("polydata")) {
    polydata->QueryBoolAttribute("polygon", &light.polygon);
    // The list is replaced, not extended, but only when the element exists. Without it the light
    // keeps the polygons it had.
    light.litPolygons.clear();
    for (const BLBinaryXmlElement* lit = polydata->FirstChildElement("litpolygon"); lit != nullptr;
         lit = lit->NextSiblingElement("litpolygon")) {
      // Made anew for each element, so a missing colour or texture takes the default and not the
      // value of the polygon before it.
      LitPolygon polygon;
      polygon.color = Colour(*lit, "litpolycolor", polygon.color);
      lit->QueryBoolAttribute("textured", &polygon.textured);
      lit->QueryStringAttribute("texture", polygon.texture);
      for (const BLBinaryXmlElement* point = lit->FirstChildElement("point"); point != nullptr;
           point = point->NextSiblingElement("point")) {
        // Coordinates missing from the element read as 0, because each point starts at the origin.
        // The number of points is not limited here, unlike the corners.
        eng::Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
        ReadPoint(point, p);
        polygon.points.push_back(p);
      }
      light.litPolygons.push_back(std::move(polygon));
    }
  }
}

}  // namespace

// False tells Load to try the XML form, so it must be returned before the prototype has been
// touched. Once a root element is found the result is true, however many attributes that root
// lacks.
bool Prototype::ReadBinaryFile(const BLWString& fileName) {
  // Tested before the document is opened, so with another setting a typed file lying beside the
  // XML one is ignored.
  if (zq_loadbinary.GetInt() != 2) return false;
  BLBinaryXmlDocument document;
  // The extension is replaced on the name that was passed in, whereas SaveBinary starts from
  // mFileName.
  if (!document.LoadFile(ReplaceExtension(fileName, u".zqp").GetText())) return false;
  const BLBinaryXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  PrototypeFromBinaryXML(*root);
  return true;
}

// The typed file gets its own name by extension, and mFileName itself is not changed. The tree is
// complete before SaveFile runs, whose result is returned.
bool Prototype::SaveBinary() const {
  BLBinaryXmlDocument document(ReplaceExtension(mFileName, u".zqp").GetText());
  auto* root = new BLBinaryXmlElement("Prototype");
  document.LinkEndChild(root);
  WriteBinaryXML(*root);
  return document.SaveFile();
}

// Mirrors PrototypeFromBinaryXML: names and value types must agree on both sides, because a query
// that finds no fitting attribute leaves the field alone without reporting it. A new field needs a
// line in both.
void Prototype::WriteBinaryXML(BLBinaryXmlElement& root) const {
  root.SetIntAttribute("Version", kFileVersion);
  root.SetAttribute("Name", mName);
  root.SetIntAttribute("isparticle", mIsParticle ? 1 : 0);
  root.SetAttribute("ModelName", mModelName);
  root.SetAttribute("HalfBurnedModelName", mHalfBurnedModelName);
  root.SetAttribute("FullBurnedModelName", mFullBurnedModelName);
  root.SetIntAttribute("Placement", mPlacement);
  root.SetBoolAttribute("CastShadow", mCastShadow);
  root.SetBoolAttribute("ReceiveShadow", mReceiveShadow);
  root.SetBoolAttribute("Lit", mLit);
  root.SetBoolAttribute("Ambient", mAmbient);
  root.SetBoolAttribute("PureAmbient", mPureAmbient);
  root.SetBoolAttribute("Collision", mCollision);
  root.SetIntAttribute("ShadowCull", mShadowCull);
  // The cast keeps the bits, and the reader casts them back. Bits that came from separate
  // attributes of an XML file are already part of this number.
  root.SetIntAttribute("Flags", static_cast<int>(mFlags));
  root.SetIntAttribute("EditingNotes", mEditingNotes);
  root.SetIntAttribute("TerrainClass", mTerrainClass);
  root.SetAttribute("TerrainNameN", StateTerrainClassName(0));
  root.SetAttribute("TerrainNameHB", StateTerrainClassName(1));
  root.SetAttribute("TerrainNameFB", StateTerrainClassName(2));
  root.SetBoolAttribute("FakeShadow", mFakeShadow);
  root.SetBoolAttribute("Reflection", mReflection);
  root.SetBoolAttribute("DirtSpot", mDirtSpot);
  root.SetBoolAttribute("AlphaReflection", mAlphaReflection);
  // These three are texts with four decimals, read back by DecimalText. A value of 0.12344 is
  // stored as "0.1234".
  root.SetAttribute("SpecExp", FormatFixed(mSpecExp, 4));
  root.SetAttribute("SpecMul", FormatFixed(mSpecMul, 4));
  root.SetIntAttribute("UseCustomThreshold", mUseCustomThreshold ? 1 : 0);
  root.SetAttribute("CustomThreshold", FormatFixed(mCustomThreshold, 4));
  // An absent attribute leaves the reader's field unchanged, and in a new prototype that field is
  // empty, so leaving out an empty text loses nothing.
  if (!mDirtSpotTexture.IsEmpty()) root.SetAttribute("DirtSpotTexture", mDirtSpotTexture);
  if (!mSpecialShader.IsEmpty()) root.SetAttribute("SpecialShader", mSpecialShader);

  BLBinaryXmlElement* children = AppendElement(root, "Children");
  // Children and fire children share one group, and the reader tells them apart by element name.
  // Null entries are left out, so positions can shift over a save.
  for (const PrototypeChild* child : mChildren)
    if (child != nullptr) child->WriteBinaryXML(*children);
  for (const PrototypeFireChild* fireChild : mFireChildren)
    if (fireChild != nullptr) fireChild->WriteBinaryXML(*children);
  // As in the XML writer, this goes by file name and not into the tree, so it takes place even if
  // saving the document fails afterwards.
  WriteSmutPatches(mFileName, mFireChildren);

  BLBinaryXmlElement* animations = AppendElement(root, "animations");
  for (const auto& [name, setting] : mAnimations) {
    // A setting left out here is absent after reading too; it is not an entry with default values.
    if (!AnimationDiffersFromDefault(&setting)) continue;
    BLBinaryXmlElement* element = AppendElement(*animations, "animation");
    element->SetAttribute("name", name);
    element->SetIntAttribute("mode", setting.mMode);
    element->SetFloatAttribute("speed", setting.mSpeed);
    element->SetIntAttribute("animatealways", setting.mAnimateAlways ? 1 : 0);
    element->SetIntAttribute("forceunique", setting.mForceUnique ? 1 : 0);
  }

  // Written even when it is "none", which is also what the reader assumes without the element.
  AppendElement(root, "defanim")->SetAttribute("name", mDefaultAnimation);

  BLBinaryXmlElement* commands = AppendElement(root, "commands");
  for (const BLString& command : mCommands) AppendElement(*commands, "command")->SetAttribute("name", command);

  BLBinaryXmlElement* lights = AppendElement(root, "lights");
  // Each light is dereferenced without a test, which relies on mLights holding no null.
  for (const PrototypeLight* light : mLights) WriteLight(*light, *AppendElement(*lights, "light"));

  if (mContainerVolume != nullptr) {
    BLBinaryXmlElement* volume = AppendElement(root, "contvol");
    // The nine numbers form a single text, as in the XML form, so both readers can use the same
    // parser. Centre and extents are plain floats.
    volume->SetAttribute("rotation", FormatMatrix(mContainerVolume->mRotation.m));
    WritePoint(*volume, "position", mContainerVolume->mCenter);
    WritePoint(*volume, "extents", mContainerVolume->mExtents);
  }

  if (!mExplosionEmitter.IsEmpty()) AppendElement(root, "Explosion")->SetAttribute("Emitter", mExplosionEmitter);

  // No group is written for an empty list, and the reader then adds nothing.
  if (!mReferencePoints.empty()) {
    BLBinaryXmlElement* points = AppendElement(root, "points");
    for (const PrototypeReferencePoint& point : mReferencePoints) {
      BLBinaryXmlElement* element = AppendElement(*points, "point");
      element->SetIntAttribute("id", point.mId);
      element->SetFloatAttribute("x", point.mPosition.x);
      element->SetFloatAttribute("y", point.mPosition.y);
      element->SetFloatAttribute("z", point.mPosition.z);
    }
  }

  // A physics description without bodies, file reference or switch reads back the same from
  // no element at all.
  if (mPhysicsObject.enabled || !mPhysicsObject.bodies.empty() || !mPhysicsObject.fileRef.IsEmpty())
    mPhysicsObject.WriteBinary(root);
}

void Prototype::PrototypeFromBinaryXML(const BLBinaryXmlElement& root) {
  // Every query leaves its field unchanged when the attribute is missing or of another type,
  // so the constructor's values stand for what the file lacks.
  root.QueryWStringAttribute("Name", mName);
  // Starts from the current value, so a root without the key leaves the prototype as its
  // constructor or an earlier step set it.
  root.QueryBoolAttribute("isparticle", &mIsParticle);
  root.QueryWStringAttribute("ModelName", mModelName);
  root.QueryWStringAttribute("HalfBurnedModelName", mHalfBurnedModelName);
  root.QueryWStringAttribute("FullBurnedModelName", mFullBurnedModelName);
  // Follows the queries so that old extensions in the file are replaced before the names are used.
  // Names the file lacks pass through as well.
  ReplaceOldModelExtension(mModelName);
  ReplaceOldModelExtension(mHalfBurnedModelName);
  ReplaceOldModelExtension(mFullBurnedModelName);
  static const char* const kStateNames[3] = {"TerrainNameN", "TerrainNameHB", "TerrainNameFB"};
  for (int i = 0; i < 3; ++i) {
    // Declared inside the loop so that a state without an attribute does not take over the name of
    // the state before it.
    BLString name;
    root.QueryStringAttribute(kStateNames[i], name);
    mStateTerrainClasses[i].SetName(name);
  }

  root.QueryIntAttribute("Placement", &mPlacement);
  // Without the attribute the kind's default stays, such as 9 for a person; the XML reader uses 0
  // in that case.
  root.QueryIntAttribute("TerrainClass", &mTerrainClass);
  root.QueryBoolAttribute("CastShadow", &mCastShadow);
  root.QueryBoolAttribute("ReceiveShadow", &mReceiveShadow);
  root.QueryBoolAttribute("Lit", &mLit);
  root.QueryBoolAttribute("Ambient", &mAmbient);
  root.QueryBoolAttribute("PureAmbient", &mPureAmbient);
  root.QueryBoolAttribute("Collision", &mCollision);
  root.QueryBoolAttribute("FakeShadow", &mFakeShadow);
  root.QueryBoolAttribute("Reflection", &mReflection);
  root.QueryBoolAttribute("DirtSpot", &mDirtSpot);
  root.QueryBoolAttribute("AlphaReflection", &mAlphaReflection);
  // The query needs a signed int, so the value makes a detour through a local, and mFlags is
  // assigned only if the attribute was found. The separate flag attributes of the XML form are not
  // looked for here.
  int flags = static_cast<int>(mFlags);
  if (root.QueryIntAttribute("Flags", &flags)) mFlags = static_cast<uint32_t>(flags);
  // The fallbacks repeat the initial values in the class. Unlike the queries around them, these
  // calls set the field even when the attribute is missing, so a changed default has to be changed
  // here too.
  mSpecExp = DecimalText(root, "SpecExp", 10.0f);
  mSpecMul = DecimalText(root, "SpecMul", 1.0f);
  root.QueryBoolAttribute("UseCustomThreshold", &mUseCustomThreshold);
  mCustomThreshold = DecimalText(root, "CustomThreshold", 0.0f);
  root.QueryIntAttribute("ShadowCull", &mShadowCull);
  root.QueryIntAttribute("EditingNotes", &mEditingNotes);

  // The group is optional: without it the elements are looked for directly under the root. The
  // result is used without a null test.
  const BLBinaryXmlElement* childParent = GroupOrRoot(root, "Children");
  ForEachElement(*childParent, "Child", [this](const BLBinaryXmlElement& element) {
    // Reading adds to the lists and does not empty them first, so the prototype should be new. An
    // element that yields no child is skipped.
    if (PrototypeChild* child = CreateChildFromBinaryXML(element)) mChildren.push_back(child);
  });
  ForEachElement(*childParent, "FireChild", [this](const BLBinaryXmlElement& element) {
    // The fire child enters the owned list before it is filled, so it already has an owner while
    // its element is read.
    mFireChildren.push_back(new PrototypeFireChild());
    mFireChildren.back()->FromBinaryXML(element);
  });
  // Has to come after the loop that fills the list it receives.
  ReadSmutPatches(mFileName, mFireChildren);

  // Removes bodies left from before. LoadBinary is given the root and not the element just found;
  // when there is none, the empty description is marked as loaded.
  mPhysicsObject.Clear();
  if (root.FirstChildElement("PhysicsObject") != nullptr)
    mPhysicsObject.LoadBinary(root);
  else
    mPhysicsObject.loaded = true;

  // Persons, vehicles and vehicle parts animate always and uniquely unless the file says not.
  const bool animatedKind = mKind == PT_PERSON || mKind == PT_VEHICLE || mKind == PT_OBJECT_4;
  const BLBinaryXmlElement* animations = GroupOrRoot(root, "animations");
  for (const BLBinaryXmlElement* element = animations->FirstChildElement("animation"); element != nullptr;
       element = element->NextSiblingElement("animation")) {
    AnimationSetting setting;
    // A setting without a name is dropped, since the name is the key of the map.
    if (!element->QueryStringAttribute("name", setting.mName)) continue;
    element->QueryIntAttribute("mode", &setting.mMode);
    element->QueryFloatAttribute("speed", &setting.mSpeed);
    // Set ahead of the two queries, which overwrite them only when the file has the keys. After
    // the queries these lines would undo what the file says.
    setting.mAnimateAlways = animatedKind;
    setting.mForceUnique = animatedKind;
    element->QueryBoolAttribute("animatealways", &setting.mAnimateAlways);
    element->QueryBoolAttribute("forceunique", &setting.mForceUnique);
    mAnimations.emplace(setting.mName, setting);  // a later setting of the same name is ignored
  }

  // Resets any earlier value first, so a missing element or name means no default animation.
  mDefaultAnimation = "none";
  if (const BLBinaryXmlElement* defanim = root.FirstChildElement("defanim"))
    defanim->QueryStringAttribute("name", mDefaultAnimation);

  const BLBinaryXmlElement* commands = GroupOrRoot(root, "commands");
  for (const BLBinaryXmlElement* element = commands->FirstChildElement("command"); element != nullptr;
       element = element->NextSiblingElement("command")) {
    BLString name;
    element->QueryStringAttribute("name", name);
    // Going through AddCommand drops names that differ from an earlier one only in case.
    AddCommand(name);
  }

  const BLBinaryXmlElement* lights = GroupOrRoot(root, "lights");
  for (const BLBinaryXmlElement* element = lights->FirstChildElement("light"); element != nullptr;
       element = element->NextSiblingElement("light")) {
    auto* light = new PrototypeLight();
    // Missing keys read as off or empty, not as the constructor's values.
    light->radiate = light->corona = light->billboard = false;
    // Emptied before ReadLight, because a query leaves its field alone when the key is missing and
    // the constructor's texture names would otherwise remain.
    light->lightmap = "";
    light->coronaTexture = "";
    ReadLight(*element, *light);
    // The id is queried again into a local that starts at 0, so a file without one can be told
    // from the value the constructor gave the light.
    int id = 0;
    element->QueryIntAttribute("id", &id);
    if (id != 0) {
      light->id = id;
      // Keeps the counter above the stored ids met so far. With the counter at 3, a stored id of 8
      // moves it to 9, while a stored id of 2 leaves it at 3.
      mNextLightId = std::max(mNextLightId, id + 1);
    } else {
      light->id = mNextLightId++;
    }
    mLights.push_back(light);
    NoteLightBindingChanged();
  }

  if (const BLBinaryXmlElement* volume = root.FirstChildElement("contvol")) {
    // The box is built apart and moved in at the end, replacing any earlier volume. Without the
    // element the present volume is kept.
    auto box = std::make_unique<PrototypeContainerVolume>();
    ReadPoint(volume->FirstChildElement("extents"), box->mExtents);
    ReadPoint(volume->FirstChildElement("position"), box->mCenter);
    BLString rotation;
    float m[9];
    // Both conditions guard the copy: m has no initial values, so it may be used only after nine
    // numbers were parsed. Otherwise the rotation stays as constructed.
    if (volume->QueryStringAttribute("rotation", rotation) && ParseFloats(rotation, m, 9) == 9)
      for (int i = 0; i < 9; ++i) box->mRotation.m[i] = m[i];
    mContainerVolume = std::move(box);
  }

  root.QueryWStringAttribute("DirtSpotTexture", mDirtSpotTexture);
  root.QueryStringAttribute("SpecialShader", mSpecialShader);
  if (const BLBinaryXmlElement* explosion = root.FirstChildElement("Explosion"))
    explosion->QueryWStringAttribute("Emitter", mExplosionEmitter);

  if (const BLBinaryXmlElement* points = root.FirstChildElement("points")) {
    for (const BLBinaryXmlElement* point = points->FirstChildElement("point"); point != nullptr;
         point = point->NextSiblingElement("point")) {
      // A new point for each element, so a missing id reads as 0 and not as the id of the previous
      // point. Ids are not checked for duplicates, and the order of the file is kept.
      PrototypeReferencePoint reference;
      point->QueryIntAttribute("id", &reference.mId);
      ReadPoint(point, reference.mPosition);
      mReferencePoints.push_back(reference);
    }
  }
}
