// Helpers of the XML tests: byte images of texts in the encodings the reader detects, loading
// from text and bytes, and the printed form of a document.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/xml.h"

namespace xmltest {

// UTF-16 little-endian bytes of a text, optionally with the byte-order mark FF FE.
inline std::string Utf16Le(const std::u16string& text, bool mark) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// UTF-16 big-endian bytes, optionally with the byte-order mark FE FF.
inline std::string Utf16Be(const std::u16string& text, bool mark) {
  std::string bytes = mark ? std::string("\xFE\xFF", 2) : std::string();
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c >> 8));
    bytes.push_back(static_cast<char>(c & 0xFF));
  }
  return bytes;
}

// Loads a document from bytes; the result of LoadBytes.
inline bool LoadBytes(BLXmlDocument& doc, const std::string& bytes) {
  return doc.LoadBytes(bytes.data(), bytes.size());
}

// Parses a text into a fresh document state; true when no error was recorded.
inline bool ParseText(BLXmlDocument& doc, const std::u16string& text) {
  doc.Clear();
  doc.ClearError();
  doc.Parse(text.c_str());
  return !doc.HasError();
}

inline std::u16string ToU16(const BLXmlString& s) { return std::u16string(s.GetText(), s.GetLength()); }
inline std::u16string ToU16(const char16_t* s) { return s != nullptr ? std::u16string(s) : std::u16string(); }

// The values of a node's children, in order.
inline std::vector<std::u16string> ChildNames(const BLXmlNode* node) {
  std::vector<std::u16string> names;
  for (const BLXmlNode* n = node->FirstChild(); n != nullptr; n = n->NextSibling()) names.push_back(ToU16(n->GetValueText()));
  return names;
}

// The indented form of a node, as SaveFile writes it (without the byte-order mark).
inline std::u16string Printed(const BLXmlBase& node) {
  BLXmlString text;
  BLXmlStringOutput out(text);
  node.Print(out, 0);
  return ToU16(text);
}

// The compact form of a node.
inline std::u16string Streamed(const BLXmlBase& node) {
  BLXmlString text;
  node.StreamOut(text);
  return ToU16(text);
}

// A printable form of a wide text for failure messages: ASCII as it is, the rest as \uXXXX.
inline std::string Show(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof(buffer), "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// Limits the size of the files this process writes while it lives, so that a write past the
// limit fails the way a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mOld);
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit mOld{};
  void (*mOldHandler)(int) = nullptr;
};

}  // namespace xmltest
