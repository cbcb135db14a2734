/*
 * Loads a tuning file once and serves its values by key. Open must succeed before a getter finds
 * anything; the getters share FindText, which alone sets the error flag, and convert the text it
 * returns straight away into a number or a narrow string.
 */
#include "game/missions/mission_info.h"

#include <cstdlib>
#include <string>

#include "baselib/xml.h"

namespace {

// The low byte of each UTF-16 unit, as the tuning files' numbers and names are plain text.
std::string MissionInfoNarrow(const char16_t* text) {
  std::string out;
  // A unit above 0xFF loses its high byte: U+20AC becomes the byte 0xAC.
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out.push_back(static_cast<char>(*p & 0xFF));
  return out;
}

}  // namespace

EMissionInfo::EMissionInfo() = default;

// Defined here because destroying mDocument needs the complete BLXmlDocument, which the header
// only declares.
EMissionInfo::~EMissionInfo() = default;

bool EMissionInfo::Open(const char* fileName) {
  if (mOpen || fileName == nullptr) return false;
  // The old root belongs to the document that the next line destroys, so the pointer is cleared
  // first.
  mRoot = nullptr;
  mDocument = std::make_unique<BLXmlDocument>();
  const BLString url = BLString(kFolder) + fileName;
  if (!mDocument->LoadFile(url.GetText())) return false;
  mRoot = mDocument->FirstChildElement("missioninfo");
  if (mRoot == nullptr) return false;
  mOpen = true;
  return true;
}

const char16_t* EMissionInfo::FindText(const char* key, const char* attribute) {
  mError = false;
  // mOpen is set only after a root was found, so mRoot is not null here.
  const BLXmlElement* element = mOpen && key != nullptr ? mRoot->FirstChildElement(key) : nullptr;
  const char16_t* text = element != nullptr ? element->Attribute(attribute) : nullptr;
  if (text == nullptr) mError = true;
  return text;
}

int32_t EMissionInfo::GetInt(const char* key) {
  const char16_t* text = FindText(key, "value");
  if (text == nullptr) return 0;
  return static_cast<int32_t>(std::strtol(MissionInfoNarrow(text).c_str(), nullptr, 10));
}

float EMissionInfo::GetFloat(const char* key) {
  const char16_t* text = FindText(key, "value");
  if (text == nullptr) return 0.0f;
  return std::strtof(MissionInfoNarrow(text).c_str(), nullptr);
}

BLString EMissionInfo::GetString(const char* key) {
  const char16_t* text = FindText(key, "value");
  return text != nullptr ? BLString(MissionInfoNarrow(text).c_str()) : BLString();
}

BLString EMissionInfo::GetAttribute(const char* key, const char* attribute) {
  const char16_t* text = FindText(key, attribute);
  return text != nullptr ? BLString(MissionInfoNarrow(text).c_str()) : BLString();
}
