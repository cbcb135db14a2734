// PrototypeFireChild: a prototype's holder of one fire child's data (where objects of the
// prototype burn), stored as a "FireChild" element in the prototype file. The smut grids of all
// fire children of a prototype live beside its file in one smut-patch file (".smu"): the grids
// one after the other in fire-child order, 40-byte points, no header.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/objects/fire_child_data.h"

class BLBinaryXmlElement;
class BLXmlElement;

class PrototypeFireChild {
 public:
  // The largest grid the smut-patch file reader accepts (points of one fire child).
  static constexpr int32_t kMaxSmutGridPoints = 65536;

  PrototypeFireChild() = default;
  // Takes ownership of the data.
  explicit PrototypeFireChild(FireChildData* data) : mData(data) {}
  // A deep copy of the data.
  PrototypeFireChild(const PrototypeFireChild& other);
  PrototypeFireChild& operator=(const PrototypeFireChild&) = delete;
  ~PrototypeFireChild() = default;

  FireChildData* GetData() const { return mData.get(); }

  // Replaces the data with the one the element describes (both effect forms).
  void ReadXML(const BLXmlElement& element);
  // Appends a "FireChild" element to the parent.
  void WriteXML(BLXmlElement& parent) const;
  // The typed form: the same items with typed values (floats at full precision).
  void FromBinaryXML(const BLBinaryXmlElement& element);
  void WriteBinaryXML(BLBinaryXmlElement& parent) const;

  // The grid size the element named; the smut-patch file fills a grid of that size.
  int32_t GetReadGridWidth() const { return mReadWidth; }
  int32_t GetReadGridHeight() const { return mReadHeight; }

 private:
  std::unique_ptr<FireChildData> mData;
  int32_t mReadWidth = 0;
  int32_t mReadHeight = 0;
};

// The smut-patch file name of a prototype file: the last extension of the last path component
// replaced by ".smu" ("a/house01.zqp" → "a/house01.smu", "a.b/house.v2.zqp" → "a.b/house.v2.smu";
// a name without extension gets it added).
BLWString SmutFileName(const BLWString& prototypeFileName);
// The same rule for any extension (the binary form's name).
BLWString ReplaceExtension(const BLWString& fileName, const char16_t* extension);

// Writes the grids of the fire children to the prototype's smut-patch file (through a temporary
// file renamed over the old one). Without fire children nothing happens; without grids an
// existing file is deleted (or emptied), a missing one is created empty. False when writing failed.
bool WriteSmutPatches(const BLWString& prototypeFileName, const std::vector<PrototypeFireChild*>& fireChildren);
// Reads the grids into the fire children, each of the size its element named. A grid of a
// negative size or more than kMaxSmutGridPoints points is refused with a warning and the child
// gets none; reading stops at the end of the file (a short grid keeps the points read).
void ReadSmutPatches(const BLWString& prototypeFileName, const std::vector<PrototypeFireChild*>& fireChildren);
