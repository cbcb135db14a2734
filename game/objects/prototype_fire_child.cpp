#include "game/objects/prototype_fire_child.h"

#include <algorithm>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

namespace {

constexpr float kMinRayRadius = 10.0f;

eng::Vec4 ReadPoint(const BLXmlElement& element, const char* x, const char* y, const char* z) {
  return {Float(element, x, 0.0f), Float(element, y, 0.0f), Float(element, z, 0.0f), 1.0f};
}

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

bool GridSizeAcceptable(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  return static_cast<int64_t>(width) * height <= PrototypeFireChild::kMaxSmutGridPoints;
}

}  // namespace

PrototypeFireChild::PrototypeFireChild(const PrototypeFireChild& other)
    : mData(other.mData != nullptr ? new FireChildData(*other.mData) : nullptr),
      mReadWidth(other.mReadWidth),
      mReadHeight(other.mReadHeight) {}

void PrototypeFireChild::ReadXML(const BLXmlElement& element) {
  mData.reset();
  const eng::Vec4 position = ReadPoint(element, "PosX", "PosY", "PosZ");
  const float inner = Float(element, "InnerRadius", 0.0f);
  auto data = std::make_unique<FireChildData>(WideText(element, "Name"), position, inner,
                                              Float(element, "OuterRadius", 0.0f), Text(element, "Material"));

  int32_t width = 0, height = 0;
  eng::Vec4 center = position;
  float rayRadius = kMinRayRadius;
  BLString smutTexture;
  eng::Vec4 target{0.0f, 0.0f, 0.0f, 1.0f};
  const BLXmlElement* smut = element.FirstChildElement("Smutpatch");
  if (smut != nullptr) {
    width = Int(*smut, "width", 0);
    height = Int(*smut, "height", 0);
    center = {Float(*smut, "centerX", position.x), Float(*smut, "centerY", position.y),
              Float(*smut, "centerZ", position.z), 1.0f};
    rayRadius = std::max(Float(*smut, "rayradius", inner), kMinRayRadius);
    smutTexture = Text(*smut, "smuttex");
    target = ReadPoint(*smut, "targetX", "targetY", "targetZ");
  }

  if (Has(element, "SmallFire")) {
    // The older form: one small and one large effect as attributes of the element.
    data->AddSmallFireEffect(Text(element, "SmallFire"), ReadPoint(element, "SPosX", "SPosY", "SPosZ"),
                             ReadPoint(element, "SRotX", "SRotY", "SRotZ"));
    if (Has(element, "LargeFire"))
      data->AddLargeFireEffect(Text(element, "LargeFire"), ReadPoint(element, "LPosX", "LPosY", "LPosZ"),
                               ReadPoint(element, "LRotX", "LRotY", "LRotZ"));
  } else {
    for (const BLXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      const BLWString tag(child->GetValueText());
      const bool small = tag == u"SmallFire";
      if (!small && tag != u"LargeFire") continue;
      const BLString name = Text(*child, "Effect");
      const eng::Vec4 at = ReadPoint(*child, "PosX", "PosY", "PosZ");
      const eng::Vec4 rotation = ReadPoint(*child, "RotX", "RotY", "RotZ");
      if (small)
        data->AddSmallFireEffect(name, at, rotation);
      else
        data->AddLargeFireEffect(name, at, rotation);
    }
  }

  const bool inHouse = Flag(element, "Inhouse", false);
  int32_t id = Int(element, "ID", -1);
  if (id == -1) id = data->GetId();  // the constructor drew it from the counter
  const bool unlink = Flag(element, "Unlink", false);

  mReadWidth = width;
  mReadHeight = height;
  data->mSmutCenter = center;
  data->mRayRadius = rayRadius;
  data->mSmutTextureName = smutTexture;
  data->mSmutTarget = target;
  data->mInHouse = inHouse;
  data->mId = id;
  data->mUnlink = unlink;
  FireChildData::RaiseNextIdPast(id);
  mData = std::move(data);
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
  // Only the last path component's extension counts: "a.b/c.zqp" keeps "a.b".
  const char16_t* text = fileName.GetText();
  int componentStart = 0;
  const int length = fileName.GetLength();
  for (int i = 0; i < length; ++i)
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':') componentStart = i + 1;
  int dot = -1;
  for (int i = componentStart; i < length; ++i)
    if (text[i] == u'.') {
      dot = i;
      break;
    }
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
    const int bytes = data->GetSmutGridWidth() * data->GetSmutGridHeight() * static_cast<int>(sizeof(SmutGridPoint));
    if (file->Write(data->GetSmutGrid(), bytes) != bytes) written = false;
  }
  if (!written) file->Abandon();
  written = file->Commit() && written;
  BLFileSystem::Close(file);
  return written;
}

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
    auto grid = std::make_unique<SmutGridPoint[]>(static_cast<size_t>(count));
    const int bytes = count * static_cast<int>(sizeof(SmutGridPoint));
    const int read = file->Read(grid.get(), bytes);
    if (read <= 0) {
      data->SetSmutGrid(nullptr, 0, 0);
      continue;
    }
    data->SetSmutGrid(grid.release(), width, height);
  }
  if (file != nullptr) BLFileSystem::Close(file);
}
