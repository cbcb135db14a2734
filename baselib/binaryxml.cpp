// The typed XML document: tree editing, typed attributes, the stored form and its files, and
// the conversion into the wide XML document model.
#include "baselib/binaryxml.h"

#include <bit>
#include <climits>
#include <cstdio>

#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "baselib/xml_tree.h"
#include "engine/heap.h"

namespace {

// ---- little-endian fields ---------------------------------------------------------------------

// Writes the field at p and moves p past it.
void PutU32(uint8_t*& p, uint32_t v) {
  BLPutLE32(p, v);
  p += 4;
}

void PutU64(uint8_t*& p, uint64_t v) {
  BLPutLE64(p, v);
  p += 8;
}

// The length prefix counts UTF-16 units, not bytes, and no terminator is stored. "ab" gives 02 00
// 00 00 61 00 62 00, eight bytes in all, which is the figure TextSize reports. The field is not
// bounds checked, so the destination must already be large enough.
void PutText(uint8_t*& p, const BLWString& text) {
  const char16_t* t = text.GetText();
  const int n = text.GetLength();
  PutU32(p, static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    p[0] = static_cast<uint8_t>(t[i]);
    p[1] = static_cast<uint8_t>(t[i] >> 8);
    p += 2;
  }
}

// Reads the fields of a record, never past its end; every read fails once one did.
class Reader {
 public:
  // The bytes are borrowed, not copied, so they must stay in place as long as the reader is used.
  Reader(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool Ok() const { return mOk; }
  std::size_t Used() const { return mPos; }
  // The subtraction is unsigned and relies on mPos never passing mSize. The reading methods check
  // the room before they advance, and Skip depends on its caller for that.
  std::size_t Left() const { return mSize - mPos; }

  uint32_t U32() {
    // After a failure the result is 0, which is also a valid field value, so callers have to ask
    // Ok() before they trust what they got.
    if (!mOk || Left() < 4) return Fail<uint32_t>();
    const uint8_t* p = mData + mPos;
    mPos += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }

  uint64_t U64() {
    // The halves are read in separate statements because the order of two calls inside one
    // expression is not fixed, and the low half comes first in the data. The bytes 00 00 00 00 00
    // 00 F0 3F give lo 0 and hi 0x3FF00000, the bits of the double 1.0.
    const uint64_t lo = U32();
    const uint64_t hi = U32();
    return lo | (hi << 32);
  }

  // A length-prefixed text; fails when it does not fit or holds a zero character, which the
  // strings cannot keep.
  bool Text(BLWString& out) {
    const uint32_t n = U32();
    if (!mOk) return false;
    // The product is formed in 64 bits. In 32 bits a length of 0x80000000 would double to 0 and
    // pass the test. Checking before the string is created also keeps a bad length from causing a
    // huge allocation.
    if (static_cast<uint64_t>(n) * 2 > Left()) return Fail<bool>();
    BLWString text(static_cast<int>(n));
    char16_t* buffer = text.GetBuffer();
    const uint8_t* p = mData + mPos;
    for (uint32_t i = 0; i < n; ++i) {
      const auto c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
      if (c == 0) return Fail<bool>();
      buffer[i] = c;
    }
    buffer[n] = 0;
    mPos += static_cast<std::size_t>(n) * 2;
    // The output is assigned last, so a failed read leaves the caller's string as it was.
    out = static_cast<BLWString&&>(text);
    return true;
  }

  // Fails unless at least `count` records of at least `minimum` bytes each can follow.
  bool Room(uint32_t count, uint32_t minimum) {
    if (!mOk) return false;
    // Five children at 12 bytes need 60 remaining bytes. The 64-bit product cannot wrap even for
    // the largest count. This bounds the record loops up front, while the exact size of a record
    // is still checked when it is read.
    if (static_cast<uint64_t>(count) * minimum > Left()) return Fail<bool>();
    return true;
  }

  // There is no check here. Callers pass the byte count returned by a nested ReadRecord that was
  // given Left() as its limit.
  void Skip(std::size_t n) { mPos += n; }
  const uint8_t* Here() const { return mData + mPos; }

  template <class T>
  T Fail() {
    // The flag is never set back, so one Ok() after several reads covers them all. T() yields 0
    // for the number readers and false for the others.
    mOk = false;
    return T();
  }

 private:
  const uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
  bool mOk = true;
};

// Smallest stored child (kind, name length, child count) and attribute (name length, type).
constexpr uint32_t kMinChildBytes = 12;
// The minimum is an attribute with an empty name and type NONE: 4 bytes of length, 4 of type and
// no value.
constexpr uint32_t kMinAttributeBytes = 8;

// Counts the length prefix plus two bytes per unit, so "abc" takes 10 bytes. It must agree with
// PutText, because buffers are sized from it.
uint64_t TextSize(const BLWString& text) { return 4 + 2 * static_cast<uint64_t>(text.GetLength()); }

bool ValueIs(const BLBinaryXmlNode* node, const BLWString& name) { return node->Name() == name; }

// Names reach the wide XML tree through the ANSI code page.
BLWString ThroughCodePage(const BLWString& name) { return name.ToNarrow().ToWide(); }

bool ConvertChildren(const BLBinaryXmlNode& from, BLXmlNode& to);

bool ConvertAttributes(const BLBinaryXmlElement& from, BLXmlElement& to) {
  bool ok = true;
  for (const BLBinaryXmlAttribute* a = from.FirstAttribute(); a != nullptr; a = a->Next()) {
    // The longest "%f" result is a double near -1.8e308: a sign, 309 digits, a point and six
    // decimals, 317 characters, which fits. "%f" keeps six decimals, so 0.0000001 turns into
    // "0.000000".
    char buffer[512];
    buffer[0] = 0;
    BLWString text;
    int i = 0;
    float f = 0.0f;
    double d = 0.0;
    switch (a->GetType()) {
      case BLBinaryXmlAttribute::INT:
        a->QueryIntValue(&i);
        std::snprintf(buffer, sizeof(buffer), "%d", i);
        text = BLWString(buffer);
        break;
      case BLBinaryXmlAttribute::FLOAT:
        a->QueryFloatValue(&f);
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(f));
        text = BLWString(buffer);
        break;
      case BLBinaryXmlAttribute::DOUBLE:
        a->QueryDoubleValue(&d);
        std::snprintf(buffer, sizeof(buffer), "%f", d);
        text = BLWString(buffer);
        break;
      case BLBinaryXmlAttribute::STRING:
        a->QueryWStringValue(text);
        break;
      default:
        // An attribute of type NONE makes the result false but does not stop the loop. It is still
        // set on the target, with the text left empty.
        ok = false;
        break;
    }
    to.SetAttribute(a->Name().GetText(), text.GetText());
  }
  return ok;
}

bool ConvertChildren(const BLBinaryXmlNode& from, BLXmlNode& to) {
  bool ok = true;
  for (const BLBinaryXmlNode* child = from.FirstChild(); child != nullptr; child = child->NextSibling()) {
    // Node names take the round trip through the code page, which can change characters the page
    // lacks. ConvertAttributes hands over attribute names without it.
    const BLWString name = ThroughCodePage(child->Name());
    BLXmlNode* node = nullptr;
    if (const BLBinaryXmlElement* element = child->ToElement()) {
      auto* target = new BLXmlElement(name.GetText());
      // A failure deeper down is recorded, but the partly filled element is still linked below.
      // The caller gets as much of the tree as could be converted, together with false.
      if (target != nullptr && !element->ToXml(*target)) ok = false;
      node = target;
    } else if (child->Type() == BLBinaryXmlNode::NODE) {
      auto* target = new BLXmlDocument(name.GetText());
      if (target != nullptr && !ConvertChildren(*child, *target)) ok = false;
      node = target;
    }
    // Reached with null when the allocation failed or the child is neither an element nor a plain
    // node. That child is left out and its siblings are still converted.
    if (node == nullptr) {
      ok = false;
      continue;
    }
    to.LinkEndChild(node);
  }
  return ok;
}

// Null stands for an unknown kind as well as a failed allocation. ReadRecord treats both as a
// failed read.
BLBinaryXmlNode* NewNode(uint32_t kind) {
  if (kind == BLBinaryXmlNode::NODE) return new BLBinaryXmlDocument();
  if (kind == BLBinaryXmlNode::ELEMENT) return new BLBinaryXmlElement();
  return nullptr;
}

// Reads the whole file into memory; null when it cannot be read completely.
uint8_t* ReadWholeFile(const BLWString& name, std::size_t& size) {
  if (name.IsEmpty()) return nullptr;
  BLFile* file = BLFileSystem::Open(name.GetText(), BLFM_READ, true, 0);
  if (file == nullptr) return nullptr;
  const int n = file->GetSize();
  uint8_t* buffer = nullptr;
  // An empty file is refused along with one above the limit, so the cast to an unsigned size below
  // only sees positive values.
  if (n > 0 && n <= kBLBinaryXmlMaxFileSize) {
    buffer = static_cast<uint8_t*>(eng::HeapAlloc(static_cast<std::size_t>(n)));
    // A short read counts as failure. The buffer is released here because the caller only
    // receives, and has to free, a completely filled one.
    if (buffer != nullptr && file->Read(buffer, n) != n) {
      eng::HeapFree(buffer);
      buffer = nullptr;
    }
  }
  BLFileSystem::Close(file);
  // The size is set on this path even when the buffer is null, so it means something only together
  // with a non-null result.
  size = static_cast<std::size_t>(n);
  return buffer;
}

}  // namespace

// ---- base -------------------------------------------------------------------------------------

void* BLBinaryXmlBase::operator new(std::size_t size) noexcept { return eng::HeapAlloc(size); }
void BLBinaryXmlBase::operator delete(void* block) noexcept { eng::HeapFree(block); }

uint64_t BLBinaryXmlBase::Write(uint8_t* /*data*/) const { return 0; }

// Returning 0 means success with no bytes consumed, matching a base GetSize and Write of 0.
// Failure is -1.
int64_t BLBinaryXmlBase::ReadRecord(const uint8_t* /*data*/, std::size_t /*size*/, int /*depth*/) { return 0; }

// ---- attributes -------------------------------------------------------------------------------

BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char* name, const char* text) : mName(name) { SetString(BLWString(text)); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char* name, const char16_t* text) : mName(name) { SetString(BLWString(text)); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char* name, int value) : mName(name) { SetInt(value); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char* name, float value) : mName(name) { SetFloat(value); }
// The overload picks the stored type: a value of 1.0 is kept as DOUBLE and 1.0f as FLOAT. Queries
// do not convert, so QueryFloatValue on the former returns false.
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char* name, double value) : mName(name) { SetDouble(value); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char16_t* name, const char* text) : mName(name) { SetString(BLWString(text)); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char16_t* name, const char16_t* text) : mName(name) { SetString(BLWString(text)); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char16_t* name, int value) : mName(name) { SetInt(value); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char16_t* name, float value) : mName(name) { SetFloat(value); }
BLBinaryXmlAttribute::BLBinaryXmlAttribute(const char16_t* name, double value) : mName(name) { SetDouble(value); }

void BLBinaryXmlAttribute::SetInt(int value) {
  mType = INT;
  mInt = value;
}

void BLBinaryXmlAttribute::SetFloat(float value) {
  mType = FLOAT;
  mFloat = value;
}

void BLBinaryXmlAttribute::SetDouble(double value) {
  mType = DOUBLE;
  mDouble = value;
}

void BLBinaryXmlAttribute::SetString(const BLWString& value) {
  mType = STRING;
  mString = value;
}

bool BLBinaryXmlAttribute::QueryIntValue(int* value) const {
  if (mType != INT) return false;
  // A null pointer is accepted, which turns the call into a plain type test.
  if (value != nullptr) *value = mInt;
  return true;
}

bool BLBinaryXmlAttribute::QueryFloatValue(float* value) const {
  if (mType != FLOAT) return false;
  if (value != nullptr) *value = mFloat;
  return true;
}

bool BLBinaryXmlAttribute::QueryDoubleValue(double* value) const {
  if (mType != DOUBLE) return false;
  if (value != nullptr) *value = mDouble;
  return true;
}

bool BLBinaryXmlAttribute::QueryWStringValue(BLWString& value) const {
  if (mType != STRING) return false;
  value = mString;
  return true;
}

bool BLBinaryXmlAttribute::QueryStringValue(BLString& value) const {
  if (mType != STRING) return false;
  value = mString.ToNarrow();
  return true;
}

// The list is circular, so the raw link of the last attribute leads to the sentinel. Real turns
// that into the null at which the loops stop.
BLBinaryXmlAttribute* BLBinaryXmlAttribute::Next() const { return BLXmlAttributeRing<BLBinaryXmlAttribute>::Real(mNext); }

BLBinaryXmlAttribute* BLBinaryXmlAttribute::Previous() const {
  return BLXmlAttributeRing<BLBinaryXmlAttribute>::Real(mPrev);
}

// Must add up to exactly what Write produces, case by case, since the output buffer is sized from
// it. An INT attribute named "id" takes 4 + 4 for the name, 4 for the type and 4 for the value, 16
// bytes.
uint64_t BLBinaryXmlAttribute::GetSize() const {
  uint64_t size = TextSize(mName) + 4;
  switch (mType) {
    case INT:
    case FLOAT: return size + 4;
    case DOUBLE: return size + 8;
    case STRING: return size + TextSize(mString);
    default: return size;
  }
}

uint64_t BLBinaryXmlAttribute::Write(uint8_t* data) const {
  uint8_t* p = data;
  PutText(p, mName);
  PutU32(p, static_cast<uint32_t>(mType));
  switch (mType) {
    // The cast keeps the bit pattern: -1 is stored as FF FF FF FF, and the cast to int32_t in
    // ReadRecord restores it.
    case INT: PutU32(p, static_cast<uint32_t>(mInt)); break;
    // The raw bits are stored rather than a converted number, so the value survives a round trip
    // exactly. 1.0f is 0x3F800000, written as 00 00 80 3F.
    case FLOAT: PutU32(p, std::bit_cast<uint32_t>(mFloat)); break;
    case DOUBLE: PutU64(p, std::bit_cast<uint64_t>(mDouble)); break;
    case STRING: PutText(p, mString); break;
    default: break;
  }
  return static_cast<uint64_t>(p - data);
}

// Name and value are read into locals and applied only after their checks, so a failed read leaves
// the attribute unchanged.
int64_t BLBinaryXmlAttribute::ReadRecord(const uint8_t* data, std::size_t size, int /*depth*/) {
  Reader in(data, size);
  BLWString name;
  if (!in.Text(name)) return -1;
  const uint32_t type = in.U32();
  // The type is compared unsigned, so a stored FF FF FF FF is rejected as too large instead of
  // passing as -1.
  if (!in.Ok() || type > STRING) return -1;
  switch (type) {
    case INT: {
      const uint32_t v = in.U32();
      if (!in.Ok()) return -1;
      SetInt(static_cast<int32_t>(v));
      break;
    }
    case FLOAT: {
      const uint32_t v = in.U32();
      if (!in.Ok()) return -1;
      SetFloat(std::bit_cast<float>(v));
      break;
    }
    case DOUBLE: {
      const uint64_t v = in.U64();
      if (!in.Ok()) return -1;
      SetDouble(std::bit_cast<double>(v));
      break;
    }
    case STRING: {
      BLWString text;
      if (!in.Text(text)) return -1;
      SetString(text);
      break;
    }
    default:
      mType = NONE;
      break;
  }
  mName = static_cast<BLWString&&>(name);
  return static_cast<int64_t>(in.Used());
}

// ---- attribute set ----------------------------------------------------------------------------

BLBinaryXmlAttributeSet::BLBinaryXmlAttributeSet() { BLXmlAttributeRing<BLBinaryXmlAttribute>::Init(mSentinel); }

BLBinaryXmlAttributeSet::~BLBinaryXmlAttributeSet() { Clear(); }

// In an empty set the sentinel is its own neighbour, so this gives null. Clear depends on that to
// end its loop.
BLBinaryXmlAttribute* BLBinaryXmlAttributeSet::First() const { return mSentinel.Next(); }

BLBinaryXmlAttribute* BLBinaryXmlAttributeSet::Last() const { return mSentinel.Previous(); }

// Names are not checked for duplicates here. The element's setters avoid them by going through
// Obtain, but a stored record may bring in several attributes of one name.
void BLBinaryXmlAttributeSet::Add(BLBinaryXmlAttribute* attribute) {
  BLXmlAttributeRing<BLBinaryXmlAttribute>::Add(mSentinel, attribute);
  ++mCount;
}

// The count drops without a membership test, so the attribute has to be linked in this very set.
// Afterwards the caller owns it.
void BLBinaryXmlAttributeSet::Remove(BLBinaryXmlAttribute* attribute) {
  BLXmlAttributeRing<BLBinaryXmlAttribute>::Remove(attribute);
  --mCount;
}

// A linear search in insertion order. When a name occurs twice, the earlier attribute is the one
// found.
BLBinaryXmlAttribute* BLBinaryXmlAttributeSet::Find(const BLWString& name) const {
  for (BLBinaryXmlAttribute* a = First(); a != nullptr; a = a->Next())
    if (a->mName == name) return a;
  return nullptr;
}

void BLBinaryXmlAttributeSet::Clear() {
  while (BLBinaryXmlAttribute* a = First()) {
    // Unlinking before the delete keeps the ring valid at each step and brings the count back to
    // 0. The loop restarts from First() because the removed attribute's links are gone.
    Remove(a);
    delete a;
  }
}

uint64_t BLBinaryXmlAttributeSet::GetSize() const {
  uint64_t size = 4;
  for (const BLBinaryXmlAttribute* a = First(); a != nullptr; a = a->Next()) size += a->GetSize();
  return size;
}

uint64_t BLBinaryXmlAttributeSet::Write(uint8_t* data) const {
  uint8_t* p = data;
  // The count goes out ahead of the records and tells the reader how many to expect, so mCount has
  // to match the ring.
  PutU32(p, static_cast<uint32_t>(mCount));
  for (const BLBinaryXmlAttribute* a = First(); a != nullptr; a = a->Next()) p += a->Write(p);
  return static_cast<uint64_t>(p - data);
}

int64_t BLBinaryXmlAttributeSet::ReadRecord(const uint8_t* data, std::size_t size, int depth) {
  Reader in(data, size);
  const uint32_t count = in.U32();
  if (!in.Room(count, kMinAttributeBytes)) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    auto* attribute = new BLBinaryXmlAttribute();
    // The class operator new is noexcept, so a failed allocation gives null without running the
    // constructor, and this test is meaningful. The same holds for the other null checks on new
    // nodes and attributes.
    if (attribute == nullptr) return -1;
    const int64_t used = attribute->ReadRecord(in.Here(), in.Left(), depth);
    // The attribute is not in the set yet and must be deleted here. Those added in earlier rounds
    // stay in the set.
    if (used < 0) {
      delete attribute;
      return -1;
    }
    in.Skip(static_cast<std::size_t>(used));
    Add(attribute);
  }
  return static_cast<int64_t>(in.Used());
}

// ---- node -------------------------------------------------------------------------------------

BLBinaryXmlNode::~BLBinaryXmlNode() { Clear(); }

BLBinaryXmlNode* BLBinaryXmlNode::GetDocument() const {
  for (const BLBinaryXmlNode* node = this; node != nullptr; node = node->mParent)
    if (node->mKind == NODE) return const_cast<BLBinaryXmlNode*>(node);
  return nullptr;
}

namespace {

using ChildList = BLXmlChildList<BLBinaryXmlNode>;

// Accepts nodes whose name equals a name, optionally elements only.
struct NamedNode {
  BLWString name;
  bool elementsOnly;
  bool operator()(const BLBinaryXmlNode* node) const {
    return (!elementsOnly || node->Type() == BLBinaryXmlNode::ELEMENT) && ValueIs(node, name);
  }
};

bool IsElement(const BLBinaryXmlNode* node) { return node->Type() == BLBinaryXmlNode::ELEMENT; }

// A search without a match gives null, which has to be passed through before ToElement can be
// called.
BLBinaryXmlElement* AsElement(BLBinaryXmlNode* node) { return node != nullptr ? node->ToElement() : nullptr; }

}  // namespace

BLBinaryXmlNode* BLBinaryXmlNode::FirstChild(const char* name) const { return FirstChild(BLWString(name).GetText()); }

BLBinaryXmlNode* BLBinaryXmlNode::FirstChild(const char16_t* name) const {
  return ChildList::Find(mFirstChild, &BLBinaryXmlNode::mNext, NamedNode{BLWString(name), false});
}

// The temporary wide string lives until the end of the full expression, so the pointer from
// GetText() stays valid throughout the nested call. The other narrow overloads rely on this too.
BLBinaryXmlNode* BLBinaryXmlNode::LastChild(const char* name) const { return LastChild(BLWString(name).GetText()); }

BLBinaryXmlNode* BLBinaryXmlNode::LastChild(const char16_t* name) const {
  // Starts at the last child and follows mPrev, so the match nearest the end is returned.
  return ChildList::Find(mLastChild, &BLBinaryXmlNode::mPrev, NamedNode{BLWString(name), false});
}

BLBinaryXmlNode* BLBinaryXmlNode::NextSibling(const char* name) const { return NextSibling(BLWString(name).GetText()); }

BLBinaryXmlNode* BLBinaryXmlNode::NextSibling(const char16_t* name) const {
  // The search begins at the following sibling, so this node is never its own result even if its
  // name matches.
  return ChildList::Find(mNext, &BLBinaryXmlNode::mNext, NamedNode{BLWString(name), false});
}

BLBinaryXmlNode* BLBinaryXmlNode::PreviousSibling(const char* name) const {
  return PreviousSibling(BLWString(name).GetText());
}

BLBinaryXmlNode* BLBinaryXmlNode::PreviousSibling(const char16_t* name) const {
  return ChildList::Find(mPrev, &BLBinaryXmlNode::mPrev, NamedNode{BLWString(name), false});
}

BLBinaryXmlElement* BLBinaryXmlNode::FirstChildElement() const {
  return AsElement(ChildList::Find(mFirstChild, &BLBinaryXmlNode::mNext, IsElement));
}

BLBinaryXmlElement* BLBinaryXmlNode::FirstChildElement(const char* name) const {
  return FirstChildElement(BLWString(name).GetText());
}

BLBinaryXmlElement* BLBinaryXmlNode::FirstChildElement(const char16_t* name) const {
  return AsElement(ChildList::Find(mFirstChild, &BLBinaryXmlNode::mNext, NamedNode{BLWString(name), true}));
}

BLBinaryXmlElement* BLBinaryXmlNode::NextSiblingElement() const {
  return AsElement(ChildList::Find(mNext, &BLBinaryXmlNode::mNext, IsElement));
}

BLBinaryXmlElement* BLBinaryXmlNode::NextSiblingElement(const char* name) const {
  return NextSiblingElement(BLWString(name).GetText());
}

BLBinaryXmlElement* BLBinaryXmlNode::NextSiblingElement(const char16_t* name) const {
  return AsElement(ChildList::Find(mNext, &BLBinaryXmlNode::mNext, NamedNode{BLWString(name), true}));
}

// Pass null to get the first child, then the previous result to get the next one. The previous
// child must still be linked at that point, and passing the final null back in starts over.
BLBinaryXmlNode* BLBinaryXmlNode::IterateChildren(const BLBinaryXmlNode* previous) const {
  return previous == nullptr ? mFirstChild : previous->mNext;
}

BLBinaryXmlNode* BLBinaryXmlNode::IterateChildren(const char16_t* name, const BLBinaryXmlNode* previous) const {
  return previous == nullptr ? FirstChild(name) : previous->NextSibling(name);
}

BLBinaryXmlNode* BLBinaryXmlNode::LinkEndChild(BLBinaryXmlNode* node) {
  // Accepting null lets InsertEndChild hand over the result of Clone() directly, so a failed copy
  // simply comes back as null.
  if (node == nullptr) return nullptr;
  ChildList::Link(*this, node, mLastChild, nullptr);
  ++mChildCount;
  return node;
}

BLBinaryXmlNode* BLBinaryXmlNode::InsertEndChild(const BLBinaryXmlNode& node) { return LinkEndChild(node.Clone()); }

BLBinaryXmlNode* BLBinaryXmlNode::InsertBeforeChild(BLBinaryXmlNode* before, const BLBinaryXmlNode& node) {
  BLBinaryXmlNode* added = ChildList::InsertBefore(*this, before, node);
  // Counted only when a node was really linked, because Write stores mChildCount as the number of
  // child records that follow.
  if (added != nullptr) ++mChildCount;
  return added;
}

BLBinaryXmlNode* BLBinaryXmlNode::InsertAfterChild(BLBinaryXmlNode* after, const BLBinaryXmlNode& node) {
  BLBinaryXmlNode* added = ChildList::InsertAfter(*this, after, node);
  if (added != nullptr) ++mChildCount;
  return added;
}

BLBinaryXmlNode* BLBinaryXmlNode::ReplaceChild(BLBinaryXmlNode* replace, const BLBinaryXmlNode& node) {
  // One child leaves and one takes its place, so the count stays as it is.
  return ChildList::Replace(*this, replace, node);
}

bool BLBinaryXmlNode::RemoveChild(BLBinaryXmlNode* child) {
  if (!ChildList::Remove(*this, child)) return false;
  --mChildCount;
  return true;
}

// Only the children go. The name stays, and so do the attributes when the node is an element.
void BLBinaryXmlNode::Clear() {
  mChildCount = 0;
  ChildList::DeleteAll(*this);
}

void BLBinaryXmlNode::CopyTo(BLBinaryXmlNode& target) const { target.mName = mName; }

bool BLBinaryXmlNode::CopyChildrenTo(BLBinaryXmlNode& target) const { return ChildList::CopyChildren(*this, target); }

BLBinaryXmlDocument* BLBinaryXmlNode::ToDocument() const {
  // The static downcast relies on mKind matching the class: the document constructors pass NODE
  // and the element constructors pass ELEMENT.
  return mKind == NODE ? static_cast<BLBinaryXmlDocument*>(const_cast<BLBinaryXmlNode*>(this)) : nullptr;
}

BLBinaryXmlElement* BLBinaryXmlNode::ToElement() const {
  return mKind == ELEMENT ? static_cast<BLBinaryXmlElement*>(const_cast<BLBinaryXmlNode*>(this)) : nullptr;
}

uint64_t BLBinaryXmlNode::GetSize() const {
  // The 4 is the child count, and each child adds 4 for its kind. The call on the child is
  // virtual, so elements include their attributes. A document "d" holding one empty element "e"
  // takes 10 + 4 + 14 = 28 bytes.
  uint64_t size = TextSize(mName) + 4;
  for (const BLBinaryXmlNode* node = mFirstChild; node != nullptr; node = node->mNext) size += 4 + node->GetSize();
  return size;
}

uint64_t BLBinaryXmlNode::Write(uint8_t* data) const {
  uint8_t* p = data;
  PutText(p, mName);
  PutU32(p, static_cast<uint32_t>(mChildCount));
  for (const BLBinaryXmlNode* node = mFirstChild; node != nullptr; node = node->mNext) {
    // The parent writes the kind ahead of the child's record, because a reader must know which
    // class to create before it can read the rest. The root record therefore carries no kind.
    PutU32(p, static_cast<uint32_t>(node->mKind));
    p += node->Write(p);
  }
  return static_cast<uint64_t>(p - data);
}

int64_t BLBinaryXmlNode::ReadRecord(const uint8_t* data, std::size_t size, int depth) {
  // The root is read at depth 0, so depth 511 is the last one accepted. The limit also bounds the
  // recursion and with it the stack a nested record can use.
  if (depth >= kBLBinaryXmlMaxDepth) return -1;
  Reader in(data, size);
  BLWString name;
  if (!in.Text(name)) return -1;
  mName = static_cast<BLWString&&>(name);
  const uint32_t count = in.U32();
  if (!in.Room(count, kMinChildBytes)) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t kind = in.U32();
    // This test must come before NewNode: a failed read returns 0, which is the valid kind NODE.
    if (!in.Ok()) return -1;
    BLBinaryXmlNode* child = NewNode(kind);
    if (child == nullptr) return -1;
    child->mParent = this;
    const int64_t used = child->ReadRecord(in.Here(), in.Left(), depth + 1);
    if (used < 0) {
      // The child is not linked yet, so nothing else would free it. Children linked before it
      // remain with this node and are destroyed together with it.
      delete child;
      return -1;
    }
    in.Skip(static_cast<std::size_t>(used));
    LinkEndChild(child);
  }
  return static_cast<int64_t>(in.Used());
}

// ---- element ----------------------------------------------------------------------------------

BLBinaryXmlElement::BLBinaryXmlElement(const char* name) : BLBinaryXmlNode(ELEMENT) { mName = BLWString(name); }

BLBinaryXmlElement::BLBinaryXmlElement(const char16_t* name) : BLBinaryXmlNode(ELEMENT) { mName = BLWString(name); }

BLBinaryXmlElement::~BLBinaryXmlElement() { mAttributes.Clear(); }

bool BLBinaryXmlElement::QueryIntAttribute(const char* name, int* value) const {
  return QueryIntAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryIntAttribute(const char16_t* name, int* value) const {
  // A missing attribute and one of another type give the same answer, false. FindAttribute tells
  // the two apart.
  const BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name));
  return a != nullptr && a->QueryIntValue(value);
}
bool BLBinaryXmlElement::QueryFloatAttribute(const char* name, float* value) const {
  return QueryFloatAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryFloatAttribute(const char16_t* name, float* value) const {
  const BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name));
  return a != nullptr && a->QueryFloatValue(value);
}
bool BLBinaryXmlElement::QueryDoubleAttribute(const char* name, double* value) const {
  return QueryDoubleAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryDoubleAttribute(const char16_t* name, double* value) const {
  const BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name));
  return a != nullptr && a->QueryDoubleValue(value);
}
bool BLBinaryXmlElement::QueryBoolAttribute(const char* name, bool* value) const {
  return QueryBoolAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryBoolAttribute(const char16_t* name, bool* value) const {
  // Reading into a local keeps the caller's flag untouched on failure and allows a null pointer
  // for it.
  int i = 0;
  if (!QueryIntAttribute(name, &i)) return false;  // the flag keeps the caller's default
  if (value != nullptr) *value = i != 0;
  return true;
}
bool BLBinaryXmlElement::QueryWStringAttribute(const char* name, BLWString& value) const {
  return QueryWStringAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryWStringAttribute(const char16_t* name, BLWString& value) const {
  const BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name));
  return a != nullptr && a->QueryWStringValue(value);
}
bool BLBinaryXmlElement::QueryStringAttribute(const char* name, BLString& value) const {
  return QueryStringAttribute(BLWString(name).GetText(), value);
}
bool BLBinaryXmlElement::QueryStringAttribute(const char16_t* name, BLString& value) const {
  const BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name));
  return a != nullptr && a->QueryStringValue(value);
}

// An existing attribute keeps its position and the spelling of its name. Since names compare
// ignoring case, setting "ID" changes the value of an attribute called "id". A new attribute has
// type NONE until the calling setter gives it a value.
BLBinaryXmlAttribute* BLBinaryXmlElement::Obtain(const BLWString& name) {
  if (BLBinaryXmlAttribute* a = mAttributes.Find(name)) return a;
  auto* a = new BLBinaryXmlAttribute();
  if (a == nullptr) return nullptr;
  a->mName = name;
  mAttributes.Add(a);
  return a;
}

void BLBinaryXmlElement::SetIntAttribute(const char* name, int value) { SetIntAttribute(BLWString(name).GetText(), value); }
void BLBinaryXmlElement::SetIntAttribute(const char16_t* name, int value) {
  if (BLBinaryXmlAttribute* a = Obtain(BLWString(name))) a->SetInt(value);
}
void BLBinaryXmlElement::SetFloatAttribute(const char* name, float value) {
  SetFloatAttribute(BLWString(name).GetText(), value);
}
void BLBinaryXmlElement::SetFloatAttribute(const char16_t* name, float value) {
  if (BLBinaryXmlAttribute* a = Obtain(BLWString(name))) a->SetFloat(value);
}
void BLBinaryXmlElement::SetDoubleAttribute(const char* name, double value) {
  SetDoubleAttribute(BLWString(name).GetText(), value);
}
void BLBinaryXmlElement::SetDoubleAttribute(const char16_t* name, double value) {
  if (BLBinaryXmlAttribute* a = Obtain(BLWString(name))) a->SetDouble(value);
}
// There is no boolean value type. Flags are stored as INT 1 or 0, which QueryBoolAttribute reads
// back and QueryIntAttribute sees as a number.
void BLBinaryXmlElement::SetBoolAttribute(const char* name, bool value) { SetIntAttribute(name, value ? 1 : 0); }
void BLBinaryXmlElement::SetBoolAttribute(const char16_t* name, bool value) { SetIntAttribute(name, value ? 1 : 0); }

void BLBinaryXmlElement::SetAttribute(const char* name, const char* text) {
  SetAttribute(BLWString(name).GetText(), BLWString(text));
}
void BLBinaryXmlElement::SetAttribute(const char* name, const char16_t* text) {
  SetAttribute(BLWString(name).GetText(), BLWString(text));
}
void BLBinaryXmlElement::SetAttribute(const char* name, const BLString& text) {
  SetAttribute(BLWString(name).GetText(), text.ToWide());
}
void BLBinaryXmlElement::SetAttribute(const char* name, const BLWString& text) {
  SetAttribute(BLWString(name).GetText(), text);
}
void BLBinaryXmlElement::SetAttribute(const char16_t* name, const char* text) { SetAttribute(name, BLWString(text)); }
void BLBinaryXmlElement::SetAttribute(const char16_t* name, const char16_t* text) { SetAttribute(name, BLWString(text)); }
void BLBinaryXmlElement::SetAttribute(const char16_t* name, const BLString& text) { SetAttribute(name, text.ToWide()); }
// The other SetAttribute overloads convert their arguments and end up here, so text is always
// stored wide.
void BLBinaryXmlElement::SetAttribute(const char16_t* name, const BLWString& text) {
  if (BLBinaryXmlAttribute* a = Obtain(BLWString(name))) a->SetString(text);
}

void BLBinaryXmlElement::RemoveAttribute(const char* name) {
  if (BLBinaryXmlAttribute* a = mAttributes.Find(BLWString(name))) {
    // Unlinked first, since deleting a linked attribute would leave its neighbours pointing at
    // freed memory. With duplicate names, one call removes the first match only.
    mAttributes.Remove(a);
    delete a;
  }
}

bool BLBinaryXmlElement::ToXml(BLXmlElement& target) const {
  // The two results are held in variables so that the children are converted even when an
  // attribute failed. A single && expression would skip them.
  const bool attributes = ConvertAttributes(*this, target);
  const bool children = ConvertChildren(*this, target);
  return attributes && children;
}

BLBinaryXmlNode* BLBinaryXmlElement::Clone() const {
  auto* clone = new BLBinaryXmlElement();
  if (clone == nullptr) return nullptr;
  clone->mName = mName;
  for (const BLBinaryXmlAttribute* a = mAttributes.First(); a != nullptr; a = a->Next()) {
    // Attributes without a value are not copied, so a clone can have fewer attributes and a
    // smaller stored form than its source.
    if (a->mType == BLBinaryXmlAttribute::NONE) continue;
    auto* copy = new BLBinaryXmlAttribute();
    if (copy == nullptr) {
      delete clone;
      return nullptr;
    }
    copy->mName = a->mName;
    // The values of inactive types are copied as well, because the setters leave them in place.
    // The list links are not copied; Add sets those for the new ring.
    copy->mType = a->mType;
    copy->mInt = a->mInt;
    copy->mFloat = a->mFloat;
    copy->mDouble = a->mDouble;
    copy->mString = a->mString;
    clone->mAttributes.Add(copy);
  }
  if (!CopyChildrenTo(*clone)) {
    // Deleting the clone also destroys the attributes and children it already received, so a
    // caller gets either a full copy or null.
    delete clone;
    return nullptr;
  }
  return clone;
}

uint64_t BLBinaryXmlElement::GetSize() const { return BLBinaryXmlNode::GetSize() + mAttributes.GetSize(); }

uint64_t BLBinaryXmlElement::Write(uint8_t* data) const {
  // The name and the children come first, the attributes after them. GetSize adds the same two
  // parts, and ReadRecord has to follow this order.
  const uint64_t n = BLBinaryXmlNode::Write(data);
  return n + mAttributes.Write(data + n);
}

int64_t BLBinaryXmlElement::ReadRecord(const uint8_t* data, std::size_t size, int depth) {
  const int64_t n = BLBinaryXmlNode::ReadRecord(data, size, depth);
  if (n < 0) return -1;
  // The attribute section starts right after the node part. A successful read consumes at most
  // size bytes, so the remaining length cannot wrap below zero.
  const int64_t a = mAttributes.ReadRecord(data + n, size - static_cast<std::size_t>(n), depth);
  if (a < 0) return -1;
  return n + a;
}

// ---- document ---------------------------------------------------------------------------------

BLBinaryXmlDocument::BLBinaryXmlDocument(const char* name) : BLBinaryXmlNode(NODE) { mName = BLWString(name); }

BLBinaryXmlDocument::BLBinaryXmlDocument(const char16_t* name) : BLBinaryXmlNode(NODE) { mName = BLWString(name); }

bool BLBinaryXmlDocument::LoadFile(const char* name) {
  mName = BLWString(name);
  return LoadFile();
}

bool BLBinaryXmlDocument::LoadFile(const char16_t* name) {
  mName = BLWString(name);
  return LoadFile();
}

bool BLBinaryXmlDocument::LoadFile() {
  // Clearing comes before the file is opened, so when the file cannot be read the document ends up
  // without children but keeps its name.
  Clear();
  std::size_t size = 0;
  uint8_t* buffer = ReadWholeFile(mName, size);
  if (buffer == nullptr) return false;
  const bool ok = LoadBytes(buffer, size);
  // The tree holds its own copies of names and texts, so the buffer can go whether the load
  // succeeded or not.
  eng::HeapFree(buffer);
  return ok;
}

bool BLBinaryXmlDocument::LoadBytes(const uint8_t* data, std::size_t size) {
  // ReadRecord appends to the children already present, so the old ones have to go first.
  Clear();
  if (data == nullptr) return false;
  const int64_t used = ReadRecord(data, size, 0);
  // Leftover bytes count as failure: a 28-byte record in a 30-byte buffer returns false, although
  // its nodes have been read into the document.
  return used >= 0 && static_cast<std::size_t>(used) == size;
}

bool BLBinaryXmlDocument::SaveBytes(BLArray<uint8_t>& bytes) const {
  const uint64_t size = GetSize();
  // The array takes its size as an int, so a larger total has to be refused before the cast.
  if (size > static_cast<uint64_t>(INT_MAX)) return false;
  bytes.SetSize(static_cast<int>(size));
  // Comparing the two figures verifies that GetSize and Write agree on the layout.
  return Write(bytes.GetData()) == size;
}

bool BLBinaryXmlDocument::SaveFile(const char* name) {
  mName = BLWString(name);
  return SaveFile();
}

bool BLBinaryXmlDocument::SaveFile(const char16_t* name) {
  mName = BLWString(name);
  return SaveFile();
}

bool BLBinaryXmlDocument::SaveFile() {
  if (mName.IsEmpty()) return false;
  BLArray<uint8_t> bytes;
  // The file is touched only after the bytes were built successfully, because && stops at a failed
  // SaveBytes.
  return SaveBytes(bytes) && BLXmlReplaceFile(mName.GetText(), bytes);
}

bool BLBinaryXmlDocument::ToXml(BLXmlNode& target) const {
  target.SetValue(mName.GetText());
  return ConvertChildren(*this, target);
}

BLBinaryXmlNode* BLBinaryXmlDocument::Clone() const {
  auto* clone = new BLBinaryXmlDocument();
  if (clone == nullptr) return nullptr;
  clone->mName = mName;
  // A failure at some depth discards the whole copy instead of returning a tree with gaps.
  if (!CopyChildrenTo(*clone)) {
    delete clone;
    return nullptr;
  }
  return clone;
}
