/*
 * Reads and writes a prototype's fire data as elements of the prototype file, in a text form and a
 * typed binary form, and keeps the smut grids in a separate file. One template reader serves both
 * forms through two small adapter structs, while the two writers are separate functions that must
 * use the same names. Reading takes two steps: ReadXML or FromBinaryXML builds the data and
 * remembers the grid size, then ReadSmutPatches fills a grid of that size. The grid file carries
 * no sizes, so writing and reading must walk the fire children in the same order.
 */
#include "game/objects/prototype_fire_child.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/binaryxml.h"
#include "baselib/checked_number.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/objects/prototype_xml.h"

using proto_xml::SetFlag;
using proto_xml::SetFloat;
using proto_xml::SetText;

namespace {

constexpr float kMinRayRadius = 10.0f;

// Adds one element per effect to the parent. LinkEndChild hands the new element over to the
// parent, so it is not deleted here. The names must match those ReadFireChild asks for in its
// child loop.
void WriteEffects(BLXmlElement& parent, const char* tag, const BLList<FireChildEffect*>& effects) {
  for (auto* node = effects.GetHead(); node != nullptr; node = node->GetNext()) {
    const FireChildEffect* effect = node->mValue;
    auto* element = new BLXmlElement(tag);
    element->SetAttribute("Effect", effect->mName.GetText());
    SetFloat(*element, "PosX", 4, effect->mPosition.x);
    SetFloat(*element, "PosY", 4, effect->mPosition.y);
    SetFloat(*element, "PosZ", 4, effect->mPosition.z);
    SetFloat(*element, "RotX", 4, effect->mRotation.x);
    SetFloat(*element, "RotY", 4, effect->mRotation.y);
    SetFloat(*element, "RotZ", 4, effect->mRotation.z);
    parent.LinkEndChild(element);
  }
}

// The product is formed in 64 bits, because 65536 x 65536 does not fit in 32 bits and could slip
// under the limit. 256 x 256 is 65536 points and passes, 257 x 256 is 65792 and is refused. Zero
// passes here; ReadSmutPatches treats it as no grid.
bool GridSizeAcceptable(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  return static_cast<int64_t>(width) * height <= PrototypeFireChild::kMaxSmutGridPoints;
}

}  // namespace

PrototypeFireChild::PrototypeFireChild(const PrototypeFireChild& other)
    : mData(other.mData != nullptr ? new FireChildData(*other.mData) : nullptr),
      mReadWidth(other.mReadWidth),
      mReadHeight(other.mReadHeight) {}

namespace {

// The two element forms as the reader sees them: text attributes of the XML form, typed ones of
// the binary form. Missing items give the value passed.
struct XmlSource {
  const BLXmlElement& e;
  // Lets ReadFireChild choose between the forms where their rules for empty effect names differ.
  static constexpr bool kBinary = false;
  bool Has(const char* name) const { return proto_xml::Has(e, name); }
  float Float(const char* name, float missing) const { return proto_xml::Float(e, name, missing); }
  int32_t Int(const char* name, int32_t missing) const { return proto_xml::Int(e, name, missing); }
  bool Flag(const char* name) const { return proto_xml::Flag(e, name, false); }
  BLString Text(const char* name) const { return proto_xml::Text(e, name); }
  BLWString WideText(const char* name) const { return proto_xml::WideText(e, name); }
  const BLXmlElement* Child(const char* name) const { return e.FirstChildElement(name); }
  const BLXmlElement* FirstChild() const { return e.FirstChildElement(); }
  static const BLXmlElement* Next(const BLXmlElement* child) { return child->NextSiblingElement(); }
  static BLWString Tag(const BLXmlElement* child) { return BLWString(child->GetValueText()); }
};

struct BinarySource {
  const BLBinaryXmlElement& e;
  static constexpr bool kBinary = true;
  bool Has(const char* name) const { return e.FindAttribute(BLWString(name)) != nullptr; }
  float Float(const char* name, float missing) const {
    float value = missing;
    e.QueryFloatAttribute(name, &value);
    return value;
  }
  int32_t Int(const char* name, int32_t missing) const {
    int value = missing;
    e.QueryIntAttribute(name, &value);
    return value;
  }
  // Tries an integer first, since WriteBinaryXML stores flags as 0 or 1, and then a typed boolean.
  // Missing in both types gives false.
  bool Flag(const char* name) const {
    int value = 0;
    if (e.QueryIntAttribute(name, &value)) return value != 0;
    bool flag = false;
    return e.QueryBoolAttribute(name, &flag) && flag;
  }
  BLString Text(const char* name) const {
    BLString value;
    e.QueryStringAttribute(name, value);
    return value;
  }
  BLWString WideText(const char* name) const {
    BLWString value;
    e.QueryWStringAttribute(name, value);
    return value;
  }
  const BLBinaryXmlElement* Child(const char* name) const { return e.FirstChildElement(name); }
  const BLBinaryXmlElement* FirstChild() const { return e.FirstChildElement(); }
  static const BLBinaryXmlElement* Next(const BLBinaryXmlElement* child) { return child->NextSiblingElement(); }
  static BLWString Tag(const BLBinaryXmlElement* child) { return child->Name(); }
};

template <class Source>
eng::Vec4 ReadPoint(const Source& source, const char* x, const char* y, const char* z) {
  return {source.Float(x, 0.0f), source.Float(y, 0.0f), source.Float(z, 0.0f), 1.0f};
}

// Reads one fire child from either form into a new record.
template <class Source>
std::unique_ptr<FireChildData> ReadFireChild(const Source& source, int32_t& gridWidth, int32_t& gridHeight) {
  const eng::Vec4 position = ReadPoint(source, "PosX", "PosY", "PosZ");
  const float inner = source.Float("InnerRadius", 0.0f);
  auto data = std::make_unique<FireChildData>(source.WideText("Name"), position, inner,
                                              source.Float("OuterRadius", 0.0f), source.Text("Material"));

  // Without a Smutpatch element these stay: a 0 x 0 grid, the centre at the fire child's position
  // and the minimum ray radius.
  int32_t width = 0, height = 0;
  eng::Vec4 center = position;
  float rayRadius = kMinRayRadius;
  BLString smutTexture;
  eng::Vec4 target{0.0f, 0.0f, 0.0f, 1.0f};
  if (const auto* smutElement = source.Child("Smutpatch")) {
    const Source smut{*smutElement};
    width = smut.Int("width", 0);
    height = smut.Int("height", 0);
    center = {smut.Float("centerX", position.x), smut.Float("centerY", position.y), smut.Float("centerZ", position.z),
              1.0f};
    // A missing rayradius falls back to the inner radius, and the result is raised to at least 10:
    // inner radius 25 gives 25, inner radius 4 gives 10, and a stored 3 also gives 10.
    rayRadius = std::max(smut.Float("rayradius", inner), kMinRayRadius);
    smutTexture = smut.Text("smuttex");
    target = ReadPoint(smut, "targetX", "targetY", "targetZ");
  }

  // The attribute decides the form: when it is present, SmallFire and LargeFire child elements are
  // not looked at.
  if (source.Has("SmallFire")) {
    // The older form: one small and one large effect as attributes of the element.
    const BLString small = source.Text("SmallFire");
    const BLString large = source.Text("LargeFire");
    // True in any case for the XML form. In the binary form an empty small effect name means that
    // no positions are read, and this covers the large effect as well: SmallFire empty with
    // LargeFire named adds one large effect at 0, 0, 0 with zero rotation.
    const bool values = !Source::kBinary || !small.IsEmpty();
    const eng::Vec4 none{0.0f, 0.0f, 0.0f, 1.0f};
    if (!Source::kBinary || !small.IsEmpty())
      data->AddSmallFireEffect(small, values ? ReadPoint(source, "SPosX", "SPosY", "SPosZ") : none,
                               values ? ReadPoint(source, "SRotX", "SRotY", "SRotZ") : none);
    // The XML form asks whether the attribute is there, so an empty name still adds an effect; the
    // binary form asks for a name that is not empty.
    if (Source::kBinary ? !large.IsEmpty() : source.Has("LargeFire"))
      data->AddLargeFireEffect(large, values ? ReadPoint(source, "LPosX", "LPosY", "LPosZ") : none,
                               values ? ReadPoint(source, "LRotX", "LRotY", "LRotZ") : none);
  } else {
    for (const auto* child = source.FirstChild(); child != nullptr; child = Source::Next(child)) {
      const BLWString tag = Source::Tag(child);
      const bool small = tag == u"SmallFire";
      if (!small && tag != u"LargeFire") continue;
      const Source effect{*child};
      const BLString name = effect.Text("Effect");
      const eng::Vec4 at = ReadPoint(effect, "PosX", "PosY", "PosZ");
      const eng::Vec4 rotation = ReadPoint(effect, "RotX", "RotY", "RotZ");
      if (small)
        data->AddSmallFireEffect(name, at, rotation);
      else
        data->AddLargeFireEffect(name, at, rotation);
    }
  }

  const bool inHouse = source.Flag("Inhouse");
  int32_t id = source.Int("ID", -1);
  if (id == -1) id = data->GetId();  // the constructor drew it from the counter
  const bool unlink = source.Flag("Unlink");

  gridWidth = width;
  gridHeight = height;
  data->mSmutCenter = center;
  data->mRayRadius = rayRadius;
  data->mSmutTextureName = smutTexture;
  data->mSmutTarget = target;
  data->mInHouse = inHouse;
  data->mId = id;
  data->mUnlink = unlink;
  // Moves the counter past the ID in use, so that a record made later does not draw the same one.
  FireChildData::RaiseNextIdPast(id);
  return data;
}

}  // namespace

// Frees the old data before the new is read. The new data has no grid yet, and the writers leave
// out the Smutpatch element when there is none, so ReadSmutPatches has to run before the record is
// written again or the patch is lost.
void PrototypeFireChild::ReadXML(const BLXmlElement& element) {
  mData.reset();
  mData = ReadFireChild(XmlSource{element}, mReadWidth, mReadHeight);
}

void PrototypeFireChild::FromBinaryXML(const BLBinaryXmlElement& element) {
  mData.reset();
  mData = ReadFireChild(BinarySource{element}, mReadWidth, mReadHeight);
}

// Writes nothing for a holder without data. The attribute names and tags are the ones
// ReadFireChild looks up, so a change here needs the same change there and in WriteXML.
void PrototypeFireChild::WriteBinaryXML(BLBinaryXmlElement& parent) const {
  if (mData == nullptr) return;
  const FireChildData& data = *mData;
  auto* element = new BLBinaryXmlElement("FireChild");
  element->SetAttribute("Name", data.mName);
  element->SetFloatAttribute("PosX", data.mPosition.x);
  element->SetFloatAttribute("PosY", data.mPosition.y);
  element->SetFloatAttribute("PosZ", data.mPosition.z);
  element->SetFloatAttribute("InnerRadius", data.mInnerRadius);
  element->SetFloatAttribute("OuterRadius", data.mOuterRadius);
  element->SetAttribute("Material", data.mMaterialName);
  // The points go to the smut-patch file through WriteSmutPatches; the width and height stored
  // here tell the reader how many bytes belong to this fire child.
  if (data.GetSmutGrid() != nullptr) {
    auto* smut = new BLBinaryXmlElement("Smutpatch");
    smut->SetIntAttribute("width", data.GetSmutGridWidth());
    smut->SetIntAttribute("height", data.GetSmutGridHeight());
    smut->SetFloatAttribute("centerX", data.mSmutCenter.x);
    smut->SetFloatAttribute("centerY", data.mSmutCenter.y);
    smut->SetFloatAttribute("centerZ", data.mSmutCenter.z);
    smut->SetFloatAttribute("rayradius", data.mRayRadius);
    smut->SetAttribute("smuttex", data.mSmutTextureName);
    smut->SetFloatAttribute("targetX", data.mSmutTarget.x);
    smut->SetFloatAttribute("targetY", data.mSmutTarget.y);
    smut->SetFloatAttribute("targetZ", data.mSmutTarget.z);
    element->LinkEndChild(smut);
  }
  // One loop for both lists: the address of the list decides the tag, which relies on the getters
  // answering the same object at each call.
  for (const auto* list : {&data.GetSmallFires(), &data.GetLargeFires()}) {
    const char* tag = list == &data.GetSmallFires() ? "SmallFire" : "LargeFire";
    for (auto* node = list->GetHead(); node != nullptr; node = node->GetNext()) {
      const FireChildEffect* effect = node->mValue;
      auto* child = new BLBinaryXmlElement(tag);
      child->SetAttribute("Effect", effect->mName);
      child->SetFloatAttribute("PosX", effect->mPosition.x);
      child->SetFloatAttribute("PosY", effect->mPosition.y);
      child->SetFloatAttribute("PosZ", effect->mPosition.z);
      child->SetFloatAttribute("RotX", effect->mRotation.x);
      child->SetFloatAttribute("RotY", effect->mRotation.y);
      child->SetFloatAttribute("RotZ", effect->mRotation.z);
      element->LinkEndChild(child);
    }
  }
  element->SetIntAttribute("ID", data.mId);
  element->SetIntAttribute("Inhouse", data.mInHouse ? 1 : 0);
  element->SetIntAttribute("Unlink", data.mUnlink ? 1 : 0);
  parent.LinkEndChild(element);
}

void PrototypeFireChild::WriteXML(BLXmlElement& parent) const {
  if (mData == nullptr) return;
  const FireChildData& data = *mData;
  auto* element = new BLXmlElement("FireChild");
  SetText(*element, "Name", data.mName);
  SetFloat(*element, "PosX", 2, data.mPosition.x);
  SetFloat(*element, "PosY", 2, data.mPosition.y);
  SetFloat(*element, "PosZ", 2, data.mPosition.z);
  SetFloat(*element, "InnerRadius", 1, data.mInnerRadius);
  SetFloat(*element, "OuterRadius", 1, data.mOuterRadius);
  element->SetAttribute("Material", data.mMaterialName.GetText());
  // Tied to the grid in memory, as WriteSmutPatches is: a fire child with no grid has neither a
  // Smutpatch element nor bytes in the grid file, so the two stay in step.
  if (data.GetSmutGrid() != nullptr) {
    auto* smut = new BLXmlElement("Smutpatch");
    smut->SetAttribute("width", data.GetSmutGridWidth());
    smut->SetAttribute("height", data.GetSmutGridHeight());
    SetFloat(*smut, "centerX", 2, data.mSmutCenter.x);
    SetFloat(*smut, "centerY", 2, data.mSmutCenter.y);
    SetFloat(*smut, "centerZ", 2, data.mSmutCenter.z);
    SetFloat(*smut, "rayradius", 2, data.mRayRadius);
    smut->SetAttribute("smuttex", data.mSmutTextureName.GetText());
    SetFloat(*smut, "targetX", 2, data.mSmutTarget.x);
    SetFloat(*smut, "targetY", 2, data.mSmutTarget.y);
    SetFloat(*smut, "targetZ", 2, data.mSmutTarget.z);
    element->LinkEndChild(smut);
  }
  WriteEffects(*element, "SmallFire", data.GetSmallFires());
  WriteEffects(*element, "LargeFire", data.GetLargeFires());
  element->SetAttribute("ID", data.mId);
  SetFlag(*element, "Inhouse", data.mInHouse);
  SetFlag(*element, "Unlink", data.mUnlink);
  parent.LinkEndChild(element);
}

BLWString ReplaceExtension(const BLWString& fileName, const char16_t* extension) {
  // Only the last path component's last extension counts: "a.b/c.zqp" keeps "a.b", and
  // "house.v2.zqp" keeps "house.v2", so that two prototypes never share one derived file.
  const char16_t* text = fileName.GetText();
  int componentStart = 0;
  const int length = fileName.GetLength();
  for (int i = 0; i < length; ++i)
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':') componentStart = i + 1;
  // The last dot wins: in "a.b/house.v2.zqp" the component starts at 4, dots follow at 9 and 12,
  // and the first 12 characters are kept. In "a.b/c" there is no dot after the slash, so the
  // extension is just added.
  int dot = -1;
  for (int i = componentStart; i < length; ++i)
    if (text[i] == u'.') dot = i;
  BLWString result = dot >= 0 ? fileName.Left(dot) : fileName;
  result += extension;
  return result;
}

BLWString SmutFileName(const BLWString& prototypeFileName) { return ReplaceExtension(prototypeFileName, u".smu"); }

bool WriteSmutPatches(const BLWString& prototypeFileName, const std::vector<PrototypeFireChild*>& fireChildren) {
  if (fireChildren.empty()) return true;
  const BLWString name = SmutFileName(prototypeFileName);
  int withGrid = 0;
  for (const PrototypeFireChild* child : fireChildren)
    if (child->GetData() != nullptr && child->GetData()->GetSmutGrid() != nullptr) ++withGrid;
  if (withGrid == 0 && BLFileSystem::Exists(name.GetText())) {
    // When deletion fails the file is replaced by an empty one; ReadSmutPatches takes a file of
    // size 0 the same way as a missing one.
    if (BLFileSystem::Delete(name.GetText())) return true;
    BLFile* empty = BLFileSystem::OpenForReplace(name.GetText());
    return empty != nullptr && empty->Commit() && (BLFileSystem::Close(empty), true);
  }
  BLFile* file = BLFileSystem::OpenForReplace(name.GetText());
  if (file == nullptr) return false;
  bool written = true;
  for (const PrototypeFireChild* child : fireChildren) {
    const FireChildData* data = child->GetData();
    if (data == nullptr || data->GetSmutGrid() == nullptr) continue;
    // A 3 x 2 grid is 6 points of 40 bytes, 240 bytes in all. Nothing marks where one grid ends
    // and the next begins.
    const int bytes = data->GetSmutGridWidth() * data->GetSmutGridHeight() * static_cast<int>(sizeof(SmutGridPoint));
    if (file->Write(data->GetSmutGrid(), bytes) != bytes) written = false;
  }
  // A short write gives up the new file before Commit is reached, so that it does not replace the
  // old one. Commit stands first in the next line because it must run in either case; a failed
  // write still makes the answer false.
  if (!written) file->Abandon();
  written = file->Commit() && written;
  BLFileSystem::Close(file);
  return written;
}

namespace {

// Fills the points from the bytes read (whole points only); false when a value is refused.
bool DecodeSmutGrid(const unsigned char* bytes, int size, SmutGridPoint* points, int count) {
  constexpr int kFloats = static_cast<int>(sizeof(SmutGridPoint) / sizeof(float));
  // Bytes of a point that is cut off are ignored: 100 bytes hold 2 points of 40, and the other 20
  // are dropped. The count caps the loop, so nothing is written past the end of the points.
  const int whole = std::min(count, size / static_cast<int>(sizeof(SmutGridPoint)));
  for (int i = 0; i < whole; ++i) {
    float values[kFloats];
    for (int k = 0; k < kFloats; ++k) {
      // A point has 10 floats, so float k of point i starts at (i * 10 + k) * 4: float 3 of point
      // 2 is at byte 92. A refused value ends the decoding with some points already filled; the
      // caller then throws the grid away.
      if (!BLCheckedFloatFromBytes(bytes + (i * kFloats + k) * 4, values[k])) return false;
    }
    SmutGridPoint& p = points[i];
    p.position = {values[0], values[1], values[2], values[3]};
    p.normal = {values[4], values[5], values[6], values[7]};
    p.u = values[8];
    p.v = values[9];
  }
  return true;
}

}  // namespace

// Runs after ReadXML or FromBinaryXML, which set the sizes used here. The file is read straight
// through, so the list must have the order it had when WriteSmutPatches ran. A child without data
// is skipped and takes no bytes.
void ReadSmutPatches(const BLWString& prototypeFileName, const std::vector<PrototypeFireChild*>& fireChildren) {
  if (fireChildren.empty()) return;
  const BLWString name = SmutFileName(prototypeFileName);
  BLFile* file = BLFileSystem::Exists(name.GetText()) ? BLFileSystem::Open(name.GetText(), BLFM_READ) : nullptr;
  const bool hasData = file != nullptr && file->GetSize() > 0;
  for (PrototypeFireChild* child : fireChildren) {
    FireChildData* data = child->GetData();
    if (data == nullptr) continue;
    if (!hasData) {
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    const int32_t width = child->GetReadGridWidth();
    const int32_t height = child->GetReadGridHeight();
    if (!GridSizeAcceptable(width, height)) {
      BLConsolePrintf("!Smut patch of %s: grid %d x %d refused", data->mName.ToNarrow().GetText(), width, height);
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    const int count = width * height;
    if (count == 0) {
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    // The file's little-endian floats, each checked before it becomes a vertex; points the file
    // no longer holds keep their defaults.
    const int bytes = count * static_cast<int>(sizeof(SmutGridPoint));
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    const int read = file->Read(raw.data(), bytes);
    // End of file or a read error: no grid at all for this child. A read shorter than asked for
    // goes on and fills the front of the grid.
    if (read <= 0) {
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    auto grid = std::make_unique<SmutGridPoint[]>(static_cast<size_t>(count));
    // A refused value drops the whole grid. Its bytes are already read, so the next child still
    // starts at its own grid.
    if (!DecodeSmutGrid(raw.data(), read, grid.get(), count)) {
      BLConsolePrintf("!Smut patch of %s: grid values are no numbers", data->mName.ToNarrow().GetText());
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    data->SetSmutGrid(grid.release(), width, height);
  }
  if (file != nullptr) BLFileSystem::Close(file);
}
