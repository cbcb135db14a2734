// Two of the data files the scene owns besides the fire materials: the default play settings of
// animations by name ("mod:/Specs/animationinfo.xml", which prototypes merge into their own
// settings) and the mission overview's places ("mod:Specs/missioninfos.xml", which the editor's
// map waypoint tool edits). The scene reads both when it is made; the editor changes them and
// the scene writes them back through a temporary file that replaces the old one.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class BLXmlDocument;

// Saves a data file of the scene through a temporary file that replaces the old one; a failed
// write prints "?Failed to write <what> to "<url>"" and answers false (the old file stays).
bool SaveSceneDataFile(const BLXmlDocument& document, const char16_t* url, const char* what);

// The play settings of one animation name.
class AnimationInfo {
 public:
  AnimationInfo() = default;
  explicit AnimationInfo(const BLString& name) : mName(name) {}

  BLString mName;
  int32_t mSetIndex = -1;       // the model's sequence set holding the animation (prototypes fill it)
  int32_t mSequenceIndex = -1;  // the sequence in that set
  int32_t mSequenceType = 1;    // 1 vertex animation, 2 skeletal
  int32_t mMode = 0;            // 1 and 2 loop, others play once
  float mSpeed = 1.0f;
  bool mAnimateAlways = false;  // plays also while the object is out of view
  bool mForceUnique = false;    // every object gets its own copy
  bool mValid = false;          // the model has an animation of this name
};

// The animation settings by name (case ignored); it owns them.
class AnimationInfoRegistry {
 public:
  static constexpr const char16_t* kDefaultUrl = u"mod:/Specs/animationinfo.xml";

  AnimationInfoRegistry() = default;
  AnimationInfoRegistry(const AnimationInfoRegistry&) = delete;
  AnimationInfoRegistry& operator=(const AnimationInfoRegistry&) = delete;
  ~AnimationInfoRegistry() { Clear(); }

  // Reads the file: the "animation" children of the root's "adultset", each with "name", "mode",
  // "speed", "animatealways" and "forceunique" (true for 1); an element without a name is
  // skipped and the first element of a name wins. Missing mode and speed give 0 and 1.0. A file
  // that cannot be read, or has no root, changes nothing. Answers whether it read.
  bool Load(const char16_t* url = kDefaultUrl);
  // Writes "animationinfo" with one "adultset" of every entry in name order ("speed" with one
  // decimal), nothing inside when there are none. False (with a "?" line, the old file kept)
  // when the write fails.
  bool Write(const char16_t* url = kDefaultUrl) const;
  // The entry of that name; null for an empty name or none.
  AnimationInfo* Find(const char* name) const;
  // A new entry of that name, or null when the name is empty or taken.
  AnimationInfo* Add(const char* name);
  void Clear();
  int GetCount() const { return mInfos.GetCount(); }

  template <class Visit>
  void ForEach(Visit visit) const {
    for (auto* node = mInfos.First(); node != nullptr; node = mInfos.Next(node)) visit(*node->mValue);
  }

 private:
  BLMapTree<BLString, AnimationInfo*> mInfos;  // owned
};

// A mission's place on the mission overview, in the overview's units.
struct MissionInfo {
  int32_t index = 0;
  int32_t posx = 0;
  int32_t posy = 0;
  int32_t sizex = 0;
  int32_t sizey = 0;
  int32_t pointx = 0;
  int32_t pointy = 0;
};

// The mission overview's places by mission index.
class MissionInfoRegistry {
 public:
  static constexpr const char16_t* kDefaultUrl = u"mod:Specs/missioninfos.xml";

  // Empties the map and reads the file: root, "missions", one "mission" per place. "index" is 0
  // when missing; the other six values keep those of the element before when missing (0 for
  // the first). An index already filed skips the element. Answers whether it read.
  bool Load(const char16_t* url = kDefaultUrl);
  // Writes the declaration and "infos" / "missions" / "mission" in index order. False (with a
  // "?" line, the old file kept) when the write fails.
  bool Write(const char16_t* url = kDefaultUrl) const;
  // The place of that index, or null.
  MissionInfo* Find(int32_t index) const { return mInfos.FindValue(index); }
  // Files the place under its index, replacing one there.
  void Set(const MissionInfo& info);
  bool Remove(int32_t index) { return mInfos.Remove(index); }
  void Clear() { mInfos.Clear(); }
  int GetCount() const { return mInfos.GetCount(); }

  template <class Visit>
  void ForEach(Visit visit) const {
    for (auto* node = mInfos.First(); node != nullptr; node = mInfos.Next(node)) visit(node->mValue);
  }

 private:
  BLMapTree<int32_t, MissionInfo> mInfos;
};
