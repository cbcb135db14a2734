// The typed XML document: a compact tree of elements whose attributes carry typed values
// (32-bit integer, 32-bit float, 64-bit double or wide text) instead of text. Object prototypes
// and physics descriptions are stored in this form.
//
// Stored form (little-endian, no header, version or checksum), a depth-first dump:
//   node record:      name length N (4), name (2·N, UTF-16 units), child count C (4),
//                     C times { child kind (4: 0 plain node, 1 element), child's node record },
//                     elements only: attribute count A (4) and A attribute records
//   attribute record: name length N (4), name (2·N), value type (4: 0 none, 1 integer,
//                     2 float, 3 double, 4 text), value (0, 4, 4, 8, or 4-byte length L and 2·L)
// A file holds exactly the document's node record; the document's name is the record's name.
//
// Reading is bounded: every count and length is checked against the bytes that remain before
// anything is read or allocated, a child kind or value type outside the table, a stored text
// holding a zero character and nesting deeper than kBLBinaryXmlMaxDepth fail the read, and a
// load succeeds only when the record uses every byte of the file.
//
// Names compare ignoring case; narrow names and texts are Windows-1252. Nodes and attributes
// live on the engine heap. A document belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "baselib/array.h"
#include "baselib/blstring.h"

class BLBinaryXmlDocument;
class BLBinaryXmlElement;
class BLXmlNode;
class BLXmlElement;

// Deepest nesting of node records a read accepts.
inline constexpr int kBLBinaryXmlMaxDepth = 512;
// Largest file LoadFile reads (bytes).
inline constexpr int kBLBinaryXmlMaxFileSize = 64 * 1024 * 1024;

class BLBinaryXmlBase {
 public:
  BLBinaryXmlBase() = default;
  BLBinaryXmlBase(const BLBinaryXmlBase&) = delete;
  BLBinaryXmlBase& operator=(const BLBinaryXmlBase&) = delete;
  virtual ~BLBinaryXmlBase() = default;

  // Bytes of the stored form.
  virtual uint64_t GetSize() const { return 0; }
  // Fills the object from the stored form at `data`, reading at most `size` bytes; the number
  // of bytes consumed, or -1 when the record does not fit or is invalid.
  int64_t Read(const uint8_t* data, std::size_t size) { return ReadRecord(data, size, 0); }
  // Writes the stored form into `data`, which holds GetSize() bytes; the bytes written.
  virtual uint64_t Write(uint8_t* data) const;

  // Nodes and attributes live on the engine heap; a failed allocation gives null.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 protected:
  friend class BLBinaryXmlNode;
  virtual int64_t ReadRecord(const uint8_t* data, std::size_t size, int depth);
};

class BLBinaryXmlAttribute : public BLBinaryXmlBase {
 public:
  enum ValueType : int { NONE = 0, INT = 1, FLOAT = 2, DOUBLE = 3, STRING = 4 };

  BLBinaryXmlAttribute() = default;
  BLBinaryXmlAttribute(const char* name, const char* text);
  BLBinaryXmlAttribute(const char* name, const char16_t* text);
  BLBinaryXmlAttribute(const char* name, int value);
  BLBinaryXmlAttribute(const char* name, float value);
  BLBinaryXmlAttribute(const char* name, double value);
  BLBinaryXmlAttribute(const char16_t* name, const char* text);
  BLBinaryXmlAttribute(const char16_t* name, const char16_t* text);
  BLBinaryXmlAttribute(const char16_t* name, int value);
  BLBinaryXmlAttribute(const char16_t* name, float value);
  BLBinaryXmlAttribute(const char16_t* name, double value);
  ~BLBinaryXmlAttribute() override = default;

  const BLWString& Name() const { return mName; }
  int GetType() const { return mType; }

  // Setting a value of another type changes the type; the other fields keep their values.
  void SetInt(int value);
  void SetFloat(float value);
  void SetDouble(double value);
  void SetString(const BLWString& value);

  // True and the value when the attribute has the matching type; otherwise false and the out
  // value is untouched. The narrow text is converted to Windows-1252.
  bool QueryIntValue(int* value) const;
  bool QueryFloatValue(float* value) const;
  bool QueryDoubleValue(double* value) const;
  bool QueryWStringValue(BLWString& value) const;
  bool QueryStringValue(BLString& value) const;

  // The next and previous attribute of the element; null at either end.
  BLBinaryXmlAttribute* Next() const;
  BLBinaryXmlAttribute* Previous() const;

  uint64_t GetSize() const override;
  uint64_t Write(uint8_t* data) const override;

 protected:
  int64_t ReadRecord(const uint8_t* data, std::size_t size, int depth) override;

 private:
  friend class BLBinaryXmlAttributeSet;
  friend class BLBinaryXmlElement;
  template <class>
  friend struct BLXmlAttributeRing;

  BLWString mName;
  int mType = NONE;
  int32_t mInt = 0;
  float mFloat = 0.0f;
  double mDouble = 0.0;
  BLWString mString;
  BLBinaryXmlAttribute* mPrev = nullptr;
  BLBinaryXmlAttribute* mNext = nullptr;
  bool mSentinel = false;
};

// The attributes of an element: a counted circular list through a sentinel, in the order they
// were added. The element owns them.
class BLBinaryXmlAttributeSet : public BLBinaryXmlBase {
 public:
  BLBinaryXmlAttributeSet();
  ~BLBinaryXmlAttributeSet() override;

  int GetCount() const { return mCount; }
  BLBinaryXmlAttribute* First() const;
  BLBinaryXmlAttribute* Last() const;
  // Links an attribute at the end; the set owns it from then on.
  void Add(BLBinaryXmlAttribute* attribute);
  // Unlinks an attribute without destroying it.
  void Remove(BLBinaryXmlAttribute* attribute);
  BLBinaryXmlAttribute* Find(const BLWString& name) const;
  void Clear();

  // The attribute count and records.
  uint64_t GetSize() const override;
  uint64_t Write(uint8_t* data) const override;

 protected:
  int64_t ReadRecord(const uint8_t* data, std::size_t size, int depth) override;

 private:
  friend class BLBinaryXmlElement;
  int mCount = 0;
  BLBinaryXmlAttribute mSentinel;
};

class BLBinaryXmlNode : public BLBinaryXmlBase {
 public:
  enum NodeKind : int { NODE = 0, ELEMENT = 1 };

  // Destroys the whole subtree.
  ~BLBinaryXmlNode() override;

  int Type() const { return mKind; }
  const BLWString& Name() const { return mName; }
  int GetChildCount() const { return mChildCount; }
  // A deep copy linked nowhere, or null when it cannot be made.
  virtual BLBinaryXmlNode* Clone() const = 0;

  BLBinaryXmlNode* Parent() const { return mParent; }
  // The nearest node of kind 0 walking up from this node (itself included), or null.
  BLBinaryXmlNode* GetDocument() const;

  BLBinaryXmlNode* FirstChild() const { return mFirstChild; }
  BLBinaryXmlNode* LastChild() const { return mLastChild; }
  BLBinaryXmlNode* NextSibling() const { return mNext; }
  BLBinaryXmlNode* PreviousSibling() const { return mPrev; }
  BLBinaryXmlNode* FirstChild(const char* name) const;
  BLBinaryXmlNode* FirstChild(const char16_t* name) const;
  BLBinaryXmlNode* LastChild(const char* name) const;
  BLBinaryXmlNode* LastChild(const char16_t* name) const;
  BLBinaryXmlNode* NextSibling(const char* name) const;
  BLBinaryXmlNode* NextSibling(const char16_t* name) const;
  BLBinaryXmlNode* PreviousSibling(const char* name) const;
  BLBinaryXmlNode* PreviousSibling(const char16_t* name) const;
  BLBinaryXmlElement* FirstChildElement() const;
  BLBinaryXmlElement* FirstChildElement(const char* name) const;
  BLBinaryXmlElement* FirstChildElement(const char16_t* name) const;
  BLBinaryXmlElement* NextSiblingElement() const;
  BLBinaryXmlElement* NextSiblingElement(const char* name) const;
  BLBinaryXmlElement* NextSiblingElement(const char16_t* name) const;
  BLBinaryXmlNode* IterateChildren(const BLBinaryXmlNode* previous) const;
  BLBinaryXmlNode* IterateChildren(const char16_t* name, const BLBinaryXmlNode* previous) const;

  // Links the node itself as the last child; it must not be linked anywhere else.
  BLBinaryXmlNode* LinkEndChild(BLBinaryXmlNode* node);
  // Link a clone of `node`: at the end, before or after a child of this node, or in the place
  // of a child, which is destroyed. Null when the child is null or not a child of this node, or
  // when no clone can be made.
  BLBinaryXmlNode* InsertEndChild(const BLBinaryXmlNode& node);
  BLBinaryXmlNode* InsertBeforeChild(BLBinaryXmlNode* before, const BLBinaryXmlNode& node);
  BLBinaryXmlNode* InsertAfterChild(BLBinaryXmlNode* after, const BLBinaryXmlNode& node);
  BLBinaryXmlNode* ReplaceChild(BLBinaryXmlNode* replace, const BLBinaryXmlNode& node);
  // Unlinks and destroys a child; false when it is not a child of this node.
  bool RemoveChild(BLBinaryXmlNode* child);
  // Destroys all children.
  void Clear();
  // Gives `target` this node's name.
  void CopyTo(BLBinaryXmlNode& target) const;

  BLBinaryXmlDocument* ToDocument() const;
  BLBinaryXmlElement* ToElement() const;

  uint64_t GetSize() const override;
  uint64_t Write(uint8_t* data) const override;

 protected:
  explicit BLBinaryXmlNode(NodeKind kind) : mKind(kind) {}
  int64_t ReadRecord(const uint8_t* data, std::size_t size, int depth) override;
  // Links clones of the children into `target`; false when a clone failed.
  bool CopyChildrenTo(BLBinaryXmlNode& target) const;
  template <class>
  friend struct BLXmlChildList;

  BLBinaryXmlNode* mParent = nullptr;
  NodeKind mKind;
  int mChildCount = 0;
  BLBinaryXmlNode* mFirstChild = nullptr;
  BLBinaryXmlNode* mLastChild = nullptr;
  BLWString mName;
  BLBinaryXmlNode* mPrev = nullptr;
  BLBinaryXmlNode* mNext = nullptr;
};

class BLBinaryXmlElement : public BLBinaryXmlNode {
 public:
  BLBinaryXmlElement() : BLBinaryXmlNode(ELEMENT) {}
  explicit BLBinaryXmlElement(const char* name);
  explicit BLBinaryXmlElement(const char16_t* name);
  ~BLBinaryXmlElement() override;

  // True and the value when an attribute of that name has the matching type; otherwise false
  // and the out value is untouched. QueryBoolAttribute reads an integer attribute (not 0 is
  // true).
  bool QueryIntAttribute(const char* name, int* value) const;
  bool QueryIntAttribute(const char16_t* name, int* value) const;
  bool QueryFloatAttribute(const char* name, float* value) const;
  bool QueryFloatAttribute(const char16_t* name, float* value) const;
  bool QueryDoubleAttribute(const char* name, double* value) const;
  bool QueryDoubleAttribute(const char16_t* name, double* value) const;
  bool QueryBoolAttribute(const char* name, bool* value) const;
  bool QueryBoolAttribute(const char16_t* name, bool* value) const;
  bool QueryWStringAttribute(const char* name, BLWString& value) const;
  bool QueryWStringAttribute(const char16_t* name, BLWString& value) const;
  bool QueryStringAttribute(const char* name, BLString& value) const;
  bool QueryStringAttribute(const char16_t* name, BLString& value) const;

  // Give the attribute of that name the value and its type, or append a new attribute. When no
  // attribute can be allocated nothing changes.
  void SetIntAttribute(const char* name, int value);
  void SetIntAttribute(const char16_t* name, int value);
  void SetFloatAttribute(const char* name, float value);
  void SetFloatAttribute(const char16_t* name, float value);
  void SetDoubleAttribute(const char* name, double value);
  void SetDoubleAttribute(const char16_t* name, double value);
  void SetBoolAttribute(const char* name, bool value);
  void SetBoolAttribute(const char16_t* name, bool value);
  void SetAttribute(const char* name, const char* text);
  void SetAttribute(const char* name, const char16_t* text);
  void SetAttribute(const char* name, const BLString& text);
  void SetAttribute(const char* name, const BLWString& text);
  void SetAttribute(const char16_t* name, const char* text);
  void SetAttribute(const char16_t* name, const char16_t* text);
  void SetAttribute(const char16_t* name, const BLString& text);
  void SetAttribute(const char16_t* name, const BLWString& text);
  // Unlinks and destroys the attribute with that name, if any.
  void RemoveAttribute(const char* name);

  BLBinaryXmlAttribute* FirstAttribute() const { return mAttributes.First(); }
  BLBinaryXmlAttribute* LastAttribute() const { return mAttributes.Last(); }
  int GetAttributeCount() const { return mAttributes.GetCount(); }
  BLBinaryXmlAttribute* FindAttribute(const BLWString& name) const { return mAttributes.Find(name); }

  // Fills a wide XML element: every attribute as text ("%d" for integers, "%f" for floats and
  // doubles), every child element as an element and every plain node as a document node. False
  // when an attribute has no value or a child cannot be converted.
  bool ToXml(BLXmlElement& target) const;

  BLBinaryXmlNode* Clone() const override;
  uint64_t GetSize() const override;
  uint64_t Write(uint8_t* data) const override;

 protected:
  int64_t ReadRecord(const uint8_t* data, std::size_t size, int depth) override;

 private:
  // The attribute of that name, created at the end of the set when there is none (null when it
  // cannot be allocated).
  BLBinaryXmlAttribute* Obtain(const BLWString& name);

  BLBinaryXmlAttributeSet mAttributes;
};

// A document, and the plain nodes (kind 0) inside a tree.
class BLBinaryXmlDocument : public BLBinaryXmlNode {
 public:
  BLBinaryXmlDocument() : BLBinaryXmlNode(NODE) {}
  explicit BLBinaryXmlDocument(const char* name);
  explicit BLBinaryXmlDocument(const char16_t* name);
  ~BLBinaryXmlDocument() override = default;

  // Loads the file named by the document (a given name first becomes the document's name)
  // through the virtual file system. The stored name replaces the document's name. True only
  // when the whole file is one valid record; a failed load may leave the nodes read so far.
  bool LoadFile();
  bool LoadFile(const char* name);
  bool LoadFile(const char16_t* name);
  // Loads from bytes held in memory, with the same rules.
  bool LoadBytes(const uint8_t* data, std::size_t size);

  // Writes the document to the file it names (a given name first becomes its name). The data
  // goes to a temporary file that replaces the old one only when everything was written; true
  // when it did. A document without a name cannot be saved.
  bool SaveFile();
  bool SaveFile(const char* name);
  bool SaveFile(const char16_t* name);
  // The bytes SaveFile writes; false when they do not fit in one file.
  bool SaveBytes(BLArray<uint8_t>& bytes) const;

  // Fills a wide XML node: its value becomes the document's name, the children are converted
  // as by BLBinaryXmlElement::ToXml.
  bool ToXml(BLXmlNode& target) const;

  BLBinaryXmlNode* Clone() const override;
};
