/*
 * Loads and writes two XML files through registries kept in sorted trees. A Load walks the sibling
 * elements and files one entry for each new key; a Write builds the whole document in memory and
 * then hands it to SaveSceneDataFile, so a failure while building never reaches the disk. The
 * animation registry holds pointers it must delete, the mission registry plain values. Their Loads
 * differ when the file cannot be read: the first keeps its old entries, the second is already
 * empty.
 */
#include "game/scene/scene_data_files.h"

#include "baselib/console.h"
#include "baselib/xml.h"

namespace {

BLXmlElement* AppendElement(BLXmlNode& parent, const char* name) {
  auto* element = new BLXmlElement(name);
  if (element == nullptr) return nullptr;  // the XML heap is exhausted
  // The downcast holds because the node linked is the element made above. Callers must test the
  // result for null.
  return static_cast<BLXmlElement*>(parent.LinkEndChild(element));
}

// The attribute read as an integer into the value when present.
void ReadDataInt(const BLXmlElement& element, const char* name, int32_t& value) {
  // A missing attribute leaves the value as it was, which gives an animation its default mode and
  // a mission the values carried from the element before.
  if (const char16_t* text = element.Attribute(name)) value = BLXmlTextToInt(text);
}

}  // namespace

bool SaveSceneDataFile(const BLXmlDocument& document, const char16_t* url, const char* what) {
  if (document.SaveFile(url)) return true;
  BLConsolePrintf("?Failed to write %s to \"%s\"", what, BLWString(url).ToNarrow().GetText());
  return false;
}

// --- Animation settings ---------------------------------------------------------------------

void AnimationInfoRegistry::Clear() {
  // Deleting a value leaves its tree node in place, so the walk can go on; the nodes go
  // afterwards. Pointers got earlier from Find or Add dangle from here on.
  for (auto* node = mInfos.First(); node != nullptr; node = mInfos.Next(node)) delete node->mValue;
  mInfos.Clear();
}

AnimationInfo* AnimationInfoRegistry::Find(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  AnimationInfo* const* found = mInfos.FindValue(BLString(name));
  return found != nullptr ? *found : nullptr;
}

AnimationInfo* AnimationInfoRegistry::Add(const char* name) {
  // A taken name gives null, not the existing entry; Load relies on this to skip repeats.
  if (name == nullptr || *name == '\0' || Find(name) != nullptr) return nullptr;
  auto* info = new AnimationInfo(BLString(name));
  mInfos.Insert(info->mName, info);
  return info;
}

bool AnimationInfoRegistry::Load(const char16_t* url) {
  BLXmlDocument document;
  if (!document.LoadFile(url)) return false;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  Clear();
  const BLXmlElement* set = root->FirstChildElement("adultset");
  // A root without the set counts as a good, empty file: it is the form Write gives an empty
  // registry.
  if (set == nullptr) return true;
  for (const BLXmlElement* element = set->FirstChildElement("animation"); element != nullptr;
       element = element->NextSiblingElement("animation")) {
    const char16_t* name = element->Attribute("name");
    if (name == nullptr || *name == u'\0') continue;
    // The first element of a name wins.
    AnimationInfo* info = Add(BLWString(name).ToNarrow().GetText());
    if (info == nullptr) continue;
    ReadDataInt(*element, "mode", info->mMode);
    if (const char16_t* speed = element->Attribute("speed")) info->mSpeed = static_cast<float>(BLXmlTextToDouble(speed));
    info->mAnimateAlways = BLXmlTextToInt(element->Attribute("animatealways")) == 1;
    info->mForceUnique = BLXmlTextToInt(element->Attribute("forceunique")) == 1;
  }
  return true;
}

bool AnimationInfoRegistry::Write(const char16_t* url) const {
  BLXmlDocument document;
  BLXmlElement* root = AppendElement(document, "animationinfo");
  if (root == nullptr) return false;
  if (GetCount() > 0) {
    BLXmlElement* set = AppendElement(*root, "adultset");
    if (set == nullptr) return false;
    bool built = true;
    // Returning from the lambda ends one visit, not the walk, so a failure is kept in the flag and
    // tested once ForEach is done.
    ForEach([set, &built](const AnimationInfo& info) {
      BLXmlElement* element = AppendElement(*set, "animation");
      if (element == nullptr) {
        built = false;
        return;
      }
      element->SetAttribute("name", info.mName.GetText());
      element->SetAttribute("mode", info.mMode);
      // One decimal is kept, so a speed of 1.25 does not come back the same after a Write and a
      // Load.
      element->SetAttribute("speed", BLXmlFixedText(info.mSpeed, 1).GetText());
      element->SetAttribute("animatealways", info.mAnimateAlways ? 1 : 0);
      element->SetAttribute("forceunique", info.mForceUnique ? 1 : 0);
    });
    if (!built) return false;
  }
  return SaveSceneDataFile(document, url, "animation settings");
}

// --- Mission overview -----------------------------------------------------------------------

void MissionInfoRegistry::Set(const MissionInfo& info) {
  if (MissionInfo* there = Find(info.index)) {
    *there = info;
    return;
  }
  mInfos.Insert(info.index, info);
}

bool MissionInfoRegistry::Load(const char16_t* url) {
  Clear();
  BLXmlDocument document;
  if (!document.LoadFile(url)) return false;
  const BLXmlElement* root = document.FirstChildElement();
  const BLXmlElement* missions = root != nullptr ? root->FirstChildElement("missions") : nullptr;
  if (missions == nullptr) return true;
  // Values an element lacks are those of the element before.
  MissionInfo carried;
  for (const BLXmlElement* element = missions->FirstChildElement("mission"); element != nullptr;
       element = element->NextSiblingElement("mission")) {
    // Only the index starts afresh for each element. After index 3 with posx 100 and posy 50, an
    // element with just index 4 and posx 120 is filed with posx 120 and posy 50.
    carried.index = 0;
    ReadDataInt(*element, "index", carried.index);
    ReadDataInt(*element, "posx", carried.posx);
    ReadDataInt(*element, "posy", carried.posy);
    ReadDataInt(*element, "sizex", carried.sizex);
    ReadDataInt(*element, "sizey", carried.sizey);
    ReadDataInt(*element, "pointx", carried.pointx);
    ReadDataInt(*element, "pointy", carried.pointy);
    // A repeated index is not filed, but its values are already in the carried record and pass on
    // to the next element.
    if (Find(carried.index) == nullptr) mInfos.Insert(carried.index, carried);
  }
  return true;
}

bool MissionInfoRegistry::Write(const char16_t* url) const {
  BLXmlDocument document;
  auto* declaration = new BLXmlDeclaration("1.0", "", "");
  // The declaration has to be linked before the root, because XML allows it only at the start of a
  // document.
  if (declaration == nullptr || document.LinkEndChild(declaration) == nullptr) return false;
  BLXmlElement* root = AppendElement(document, "infos");
  BLXmlElement* missions = root != nullptr ? AppendElement(*root, "missions") : nullptr;
  if (missions == nullptr) return false;
  bool built = true;
  ForEach([missions, &built](const MissionInfo& info) {
    BLXmlElement* element = AppendElement(*missions, "mission");
    if (element == nullptr) {
      built = false;
      return;
    }
    // Every value is written for each mission, so a written file does not depend on carrying when
    // it is read back.
    element->SetAttribute("index", info.index);
    element->SetAttribute("posx", info.posx);
    element->SetAttribute("posy", info.posy);
    element->SetAttribute("sizex", info.sizex);
    element->SetAttribute("sizey", info.sizey);
    element->SetAttribute("pointx", info.pointx);
    element->SetAttribute("pointy", info.pointy);
  });
  if (!built) return false;
  return SaveSceneDataFile(document, url, "mission overview");
}
