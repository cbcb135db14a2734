// Writing XML: the indented form that files are saved in (four blanks per level, LF line ends)
// and the compact form of StreamOut.
#include "baselib/codepage.h"
#include "baselib/xml.h"
#include "baselib/xml_charref.h"

namespace {

void Put(BLXmlOutput& out, const char16_t* text) {
  out.Write(text, static_cast<uint32_t>(BLWideLength(text)));
}

void Put(BLXmlOutput& out, const BLXmlString& text) { out.Write(text.GetText(), text.GetLength()); }

void PutIndent(BLXmlOutput& out, int depth) {
  static const char16_t kBlanks[] = u"                                ";  // 32
  constexpr uint32_t kCount = sizeof(kBlanks) / sizeof(kBlanks[0]) - 1;
  for (uint32_t n = depth > 0 ? 4u * static_cast<uint32_t>(depth) : 0u; n > 0;) {
    const uint32_t step = n < kCount ? n : kCount;
    out.Write(kBlanks, step);
    n -= step;
  }
}

// Length of the character reference ("&#x" hex digits ";") at text[i], as the reader accepts
// it; 0 when there is none.
uint32_t CharacterReferenceLength(const char16_t* text, uint32_t i, uint32_t length) {
  uint32_t code = 0;
  const char16_t* after = BLXmlReadCharacterReference(text + i, text + length, code);
  return after != nullptr ? static_cast<uint32_t>(after - (text + i)) : 0;
}

// Writes text with the characters that XML reserves replaced by entities and every character
// below 0x20 by a character reference "&#xHH;". A complete character reference already in the
// text is written unchanged.
void PutEscaped(BLXmlOutput& out, const BLXmlString& value) {
  const char16_t* text = value.GetText();
  const uint32_t length = value.GetLength();
  uint32_t run = 0;
  for (uint32_t i = 0; i < length;) {
    const char16_t c = text[i];
    const char16_t* entity = nullptr;
    char16_t reference[8];
    switch (c) {
      case u'&': {
        const uint32_t n = CharacterReferenceLength(text, i, length);
        if (n > 0) {
          i += n;
          continue;  // stays in the run, unchanged
        }
        entity = u"&amp;";
        break;
      }
      case u'<': entity = u"&lt;"; break;
      case u'>': entity = u"&gt;"; break;
      case u'"': entity = u"&quot;"; break;
      case u'\'': entity = u"&apos;"; break;
      default:
        if (c < 0x20) {
          static const char16_t kHex[] = u"0123456789ABCDEF";
          reference[0] = u'&';
          reference[1] = u'#';
          reference[2] = u'x';
          reference[3] = kHex[(c >> 4) & 0xF];
          reference[4] = kHex[c & 0xF];
          reference[5] = u';';
          reference[6] = 0;
          entity = reference;
        }
        break;
    }
    if (entity == nullptr) {
      ++i;
      continue;
    }
    if (i > run) out.Write(text + run, i - run);
    Put(out, entity);
    ++i;
    run = i;
  }
  if (length > run) out.Write(text + run, length - run);
}

bool Contains(const BLXmlString& s, char16_t c) { return s.Find(c, 0) >= 0; }

// Writes "<name" and the attributes of an element, each after a blank.
void PutOpening(BLXmlOutput& out, const BLXmlString& name, const BLXmlAttribute* first) {
  Put(out, u"<");
  Put(out, name);
  for (const BLXmlAttribute* a = first; a != nullptr; a = a->Next()) {
    Put(out, u" ");
    a->Print(out, 0);
  }
}

void PutClosing(BLXmlOutput& out, const BLXmlString& name) {
  Put(out, u"</");
  Put(out, name);
  Put(out, u">");
}

// Writes keyword="value" and a blank for a declaration field that has a value.
void PutField(BLXmlOutput& out, const char16_t* keyword, const BLXmlString& value) {
  if (value.GetLength() == 0) return;
  Put(out, keyword);
  Put(out, u"=\"");
  PutEscaped(out, value);
  Put(out, u"\" ");
}

}  // namespace

void BLXmlAttribute::Print(BLXmlOutput& out, int /*depth*/) const {
  PutEscaped(out, mName);
  const char16_t* quote = Contains(mValue, u'"') ? u"'" : u"\"";
  Put(out, u"=");
  Put(out, quote);
  PutEscaped(out, mValue);
  Put(out, quote);
}

void BLXmlAttribute::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  Print(target, 0);
}

void BLXmlDocument::Print(BLXmlOutput& out, int /*depth*/) const {
  for (const BLXmlNode* node = mFirstChild; node != nullptr; node = node->NextSibling()) {
    node->Print(out, 0);
    Put(out, u"\n");
  }
}

void BLXmlDocument::StreamOut(BLXmlString& out) const {
  for (const BLXmlNode* node = mFirstChild; node != nullptr; node = node->NextSibling()) {
    node->StreamOut(out);
    if (node->Type() == ELEMENT) break;
  }
}

void BLXmlElement::Print(BLXmlOutput& out, int depth) const {
  PutIndent(out, depth);
  PutOpening(out, mValue, mAttributes.First());
  if (mFirstChild == nullptr) {
    Put(out, u" />");
    return;
  }
  if (mFirstChild == mLastChild && mFirstChild->Type() == TEXT) {
    Put(out, u">");
    mFirstChild->Print(out, depth + 1);
  } else {
    Put(out, u">");
    for (const BLXmlNode* node = mFirstChild; node != nullptr; node = node->NextSibling()) {
      if (node->Type() != TEXT) Put(out, u"\n");
      node->Print(out, depth + 1);
    }
    Put(out, u"\n");
    PutIndent(out, depth);
  }
  PutClosing(out, mValue);
}

void BLXmlElement::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  PutOpening(target, mValue, mAttributes.First());
  if (mFirstChild == nullptr) {
    Put(target, u" />");
    return;
  }
  Put(target, u">");
  for (const BLXmlNode* node = mFirstChild; node != nullptr; node = node->NextSibling()) node->StreamOut(out);
  PutClosing(target, mValue);
}

// A comment is written as it stands, except that the ">" of a "-->" inside its text (which the
// reader decoded from "--&gt;") is written as "&gt;", so that it cannot end the comment early
// and turn the rest of the file into text.
void BLXmlComment::Print(BLXmlOutput& out, int depth) const {
  PutIndent(out, depth);
  Put(out, u"<!--");
  const char16_t* text = mValue.GetText();
  const uint32_t length = mValue.GetLength();
  uint32_t run = 0;
  for (uint32_t i = 2; i < length; ++i) {
    if (text[i] != u'>' || text[i - 1] != u'-' || text[i - 2] != u'-') continue;
    out.Write(text + run, i - run);
    Put(out, u"&gt;");
    run = i + 1;
  }
  if (length > run) out.Write(text + run, length - run);
  Put(out, u"-->");
}

void BLXmlComment::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  Put(target, u"<!--");
  PutEscaped(target, mValue);
  Put(target, u"-->");
}

void BLXmlUnknown::Print(BLXmlOutput& out, int depth) const {
  PutIndent(out, depth);
  Put(out, u"<");
  Put(out, mValue);
  Put(out, u">");
}

void BLXmlUnknown::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  Print(target, 0);
}

void BLXmlText::Print(BLXmlOutput& out, int /*depth*/) const { PutEscaped(out, mValue); }

void BLXmlText::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  Print(target, 0);
}

// The values are escaped like attribute values (plain values such as "1.0" are unchanged), so
// that a quote inside one cannot break the saved file.
void BLXmlDeclaration::Print(BLXmlOutput& out, int /*depth*/) const {
  Put(out, u"<?xml ");
  PutField(out, u"version", mVersion);
  PutField(out, u"standalone", mStandalone);
  Put(out, u"?>");
}

void BLXmlDeclaration::StreamOut(BLXmlString& out) const {
  BLXmlStringOutput target(out);
  Put(target, u"<?xml ");
  PutField(target, u"version", mVersion);
  PutField(target, u"encoding", mEncoding);
  PutField(target, u"standalone", mStandalone);
  Put(target, u"?>");
}
