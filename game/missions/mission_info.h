// EMissionInfo: the reader of a mission's tuning file, "base:specs/missions/" plus the file name
// the mission gives. Root element "missioninfo"; each key is a child element named after it with
// its value in the attribute "value". Every getter clears the error flag first and sets it when
// the reader is not open or the key or its value is missing (the value is then 0, 0.0 or empty).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"

class BLXmlDocument;
class BLXmlElement;

class EMissionInfo {
 public:
  static constexpr const char* kFolder = "base:specs/missions/";

  EMissionInfo();
  ~EMissionInfo();
  EMissionInfo(const EMissionInfo&) = delete;
  EMissionInfo& operator=(const EMissionInfo&) = delete;

  // Loads the file when the reader is not open yet; true when it loaded and has a "missioninfo"
  // element. An open reader answers false and keeps its document.
  bool Open(const char* fileName);
  bool IsOpen() const { return mOpen; }
  // The leading decimal number of the value (0 for text that begins with none).
  int32_t GetInt(const char* key);
  float GetFloat(const char* key);
  // The value with the low byte of each character.
  BLString GetString(const char* key);
  BLString GetAttribute(const char* key, const char* attribute);
  // The last getter found no value.
  bool HasError() const { return mError; }

 private:
  // The key's attribute text, or null (error set).
  const char16_t* FindText(const char* key, const char* attribute);

  bool mOpen = false;
  std::unique_ptr<BLXmlDocument> mDocument;
  BLXmlElement* mRoot = nullptr;
  bool mError = false;
};
