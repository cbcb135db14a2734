// The wide XML document model: every XML file of the game (the data files under Specs, layouts,
// configuration, highscores, progress, prototypes in text form) is read and written through it.
//
// A document is a tree of nodes holding all text as UTF-16. Loading detects the encoding
// (UTF-16 in either byte order, with or without byte-order mark, otherwise 8-bit Windows-1252
// text) and builds the tree: 8-bit text is parsed straight from its bytes, which are widened
// only where a text is stored in a node; UTF-16 text is decoded in one pass and parsed. Saving
// writes UTF-16 little-endian with a byte-order mark, four blanks per level and LF line ends.
// Element and attribute names compare ignoring the case of the letters A to Z.
//
// Platform blocks: an element whose name begins with IF and whose first attribute is named
// "platform..." keeps its content only when the attribute reads ="WINDOWS (the data was written
// for that platform). A matching block's content is read as following siblings of the IF
// element, a block of any other platform is dropped; the IF element itself stays, empty, with
// its platform attribute. A document can switch this off (SetPlatformBlocks) for formats that
// give "if" a meaning of their own.
//
// Every read is bounded by the end of the text: character references are read up to their
// ";", a text that ends inside an element, an attribute value, a comment, a declaration or an
// unknown tag is an error, and elements nest at most kBLXmlMaxDepth levels.
//
// Nodes and attributes made by a document's parse live in the document's arena: blocks that the
// document frees at once when it is destroyed or loads again.
// While nothing of a parsed tree was changed by hand, nothing in it holds memory of its own, and
// the tree goes with its arena without visiting its nodes; the first change (a value set, an
// attribute set, a node linked) makes the next teardown visit every node. Nodes made any other
// way (construction, cloning) and all string buffers live on the engine heap; both kinds of
// node mix freely in one tree. No shared mutable state: a document belongs to one thread at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "baselib/array.h"
#include "baselib/blstring.h"

class BLFile;
class BLXmlDocument;
class BLXmlElement;
class BLXmlComment;
class BLXmlUnknown;
class BLXmlText;
class BLXmlDeclaration;
struct BLXmlParseState;

// Error codes recorded in a document; BLXmlErrorText gives their texts.
enum BLXmlErrorCode : int {
  kBLXmlNoError = 0,
  kBLXmlError = 1,
  kBLXmlErrorOpeningFile = 2,
  kBLXmlErrorOutOfMemory = 3,
  kBLXmlErrorParsingElement = 4,
  kBLXmlErrorReadingElementName = 5,
  kBLXmlErrorReadingElementValue = 6,
  kBLXmlErrorReadingAttributes = 7,
  kBLXmlErrorEmptyTag = 8,
  kBLXmlErrorReadingEndTag = 9,
  kBLXmlErrorParsingUnknown = 10,
  kBLXmlErrorParsingComment = 11,
  kBLXmlErrorParsingDeclaration = 12,
  kBLXmlErrorDocumentEmpty = 13,
};
inline constexpr int kBLXmlErrorCount = 14;

// The text of an error code ("No error", "Error", "Failed to open file", ...); "Error" for a
// code outside the table.
const char16_t* BLXmlErrorText(int code);

// Numbers in attribute texts, read the same under every locale: the leading decimal integer
// (white space, a sign, digits; clamped to the int range) and the leading floating-point number
// ("0.5" is 0.5 whatever LC_NUMERIC says). Text that starts with no number, and null, give 0.
int BLXmlTextToInt(const char16_t* text);
double BLXmlTextToDouble(const char16_t* text);
// A number with a fixed count of decimals (0 to 9), as "%.*f" gives it in the C locale, under
// every locale: (1000, 2) is "1000.00", (1.25, 1) is "1.2".
BLString BLXmlFixedText(double value, int decimals);

// Deepest element nesting the reader accepts; deeper input fails with "Error parsing Element.".
inline constexpr int kBLXmlMaxDepth = 512;
// Largest file LoadFile reads (bytes); a larger one fails with "Memory allocation failed.".
inline constexpr int kBLXmlMaxFileSize = 64 * 1024 * 1024;

// The memory of a document's parsed nodes, attributes and texts: blocks of growing size, handed
// out in order and freed together. Blocks are made of pages of kPageSize bytes, aligned to that
// size, and every page begins with the arena's address; an allocation never crosses a page
// (a larger one gets a block of its own and starts in its first page), so whatever lives in an
// arena finds it from its own address.
class BLXmlArena {
 public:
  static constexpr std::size_t kPageSize = std::size_t{64} << 10;

  // The arena of a place handed out by Allocate.
  static BLXmlArena* Of(const void* place) {
    return *reinterpret_cast<BLXmlArena* const*>(reinterpret_cast<uintptr_t>(place) & ~(kPageSize - 1));
  }

  BLXmlArena() = default;
  BLXmlArena(const BLXmlArena&) = delete;
  BLXmlArena& operator=(const BLXmlArena&) = delete;
  ~BLXmlArena() { Reset(); }

  // `bytes` bytes aligned to 8, or null when the heap is exhausted.
  void* Allocate(std::size_t bytes) noexcept {
    bytes = (bytes + 7) & ~static_cast<std::size_t>(7);
    if (static_cast<std::size_t>(mEnd - mCursor) < bytes) return AllocateInNewPage(bytes);
    void* result = mCursor;
    mCursor += bytes;
    return result;
  }
  // `bytes` bytes for the text a document is read from, which the document's strings show in
  // place: unlike Allocate's, a place anywhere in it finds the arena through OfText, also when
  // the text spans many pages. Null when the heap is exhausted.
  void* AllocateText(std::size_t bytes) noexcept;
  // The arena of a place handed out by Allocate or AllocateText.
  static BLXmlArena* OfText(const void* place) noexcept;
  // Frees every block; the arena is untouched again.
  void Reset() noexcept;
  // Bytes of all blocks held.
  std::size_t GetReserved() const { return mReserved; }
  // Freed arenas leave their blocks to the next arenas of the same thread (up to 64 MiB); this
  // gives the calling thread's kept blocks back to the system.
  static void ReleaseCachedBlocks() noexcept;

  // Whether something made outside the arena (a heap node or attribute, a text of its own) may
  // hang in the tree the arena holds, so that the tree must be visited node by node before the
  // arena goes.
  bool IsTouched() const { return mTouched; }
  void Touch() { mTouched = true; }

 private:
  // The start of a block; `arena` is the address every page begins with.
  struct Block {
    BLXmlArena* arena;
    Block* next;
    std::size_t size;
  };
  void* AllocateInNewPage(std::size_t bytes) noexcept;
  Block* NewBlock(std::size_t size) noexcept;

  Block* mBlocks = nullptr;
  unsigned char* mCursor = nullptr;    // in the current page
  unsigned char* mEnd = nullptr;       // end of the current page
  unsigned char* mBlockEnd = nullptr;  // end of the block of the current page
  std::size_t mReserved = 0;
  bool mTouched = false;
  std::size_t mTextReserved = 0;  // of mReserved, the blocks of AllocateText's texts
  bool mHasTextBlocks = false;     // AllocateText listed a block of this arena
};

// Receives printed text one run at a time (UTF-16, no terminator).
class BLXmlOutput {
 public:
  virtual ~BLXmlOutput() = default;
  virtual void Write(const char16_t* text, uint32_t length) = 0;
};

// Collects printed text in a string.
class BLXmlStringOutput : public BLXmlOutput {
 public:
  explicit BLXmlStringOutput(BLXmlString& target) : mTarget(target) {}
  void Write(const char16_t* text, uint32_t length) override { mTarget.AppendN(text, length); }

 private:
  BLXmlString& mTarget;
};

// Common base of nodes and attributes.
class BLXmlBase {
 public:
  BLXmlBase() = default;
  BLXmlBase(const BLXmlBase&) = delete;
  BLXmlBase& operator=(const BLXmlBase&) = delete;
  virtual ~BLXmlBase() = default;

  // Writes the object in indented form at the given depth (four blanks per level).
  virtual void Print(BLXmlOutput& out, int depth) const = 0;
  // Writes the indented form to an open file with its WriteWideText.
  void Print(BLFile* file, int depth) const;
  // Appends the object in compact form (no indentation, no line ends).
  virtual void StreamOut(BLXmlString& out) const = 0;

  // Nodes and attributes live on the engine heap or in a document's arena; a failed allocation
  // gives null. Deleting one from an arena runs its destructor and leaves the memory to the
  // arena.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t size, BLXmlArena& arena) noexcept { return arena.Allocate(size); }
  static void operator delete(BLXmlBase* object, std::destroying_delete_t) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, BLXmlArena& arena) noexcept;

 protected:
  // Marks the arena of an object that lives in one as touched (see BLXmlArena::IsTouched).
  void TouchArena() const {
    if (mInArena) ArenaOf(this)->Touch();
  }
  // The arena an object made in one lives in.
  static BLXmlArena* ArenaOf(const BLXmlBase* object) { return BLXmlArena::Of(object); }

  // Set for objects made in an arena.
  bool mInArena = false;

 private:
  friend struct BLXmlParser;
  friend class BLXmlDocument;
};

class BLXmlNode : public BLXmlBase {
 public:
  enum NodeType : int {
    DOCUMENT = 0,
    ELEMENT = 1,
    COMMENT = 2,
    UNKNOWN = 3,
    TEXT = 4,
    DECLARATION = 5,
  };

  // Destroys the whole subtree.
  ~BLXmlNode() override;

  int Type() const { return mType; }
  // A copy of the value: the file name of a document, the tag name of an element, the text of
  // a comment, unknown tag or text node; empty for a declaration.
  BLXmlString Value() const { return mValue; }
  // The value's text; "" when there is none.
  const char16_t* GetValueText() const { return mValue.GetText(); }
  void SetValue(const char* value) {
    TouchArena();
    mValue.AssignNarrow(value);
  }
  void SetValue(const char16_t* value) {
    TouchArena();
    mValue.AssignWide(value);
  }

  // Reads the node at `p` in a NUL-terminated text; the position after it, or null on failure.
  // Errors are recorded in the document above this node, if any.
  const char16_t* Parse(const char16_t* p);

  // A deep copy linked nowhere, or null when it cannot be made.
  virtual BLXmlNode* Clone() const = 0;

  BLXmlNode* Parent() const { return mParent; }
  // The nearest document walking up from this node (itself included), or null.
  BLXmlDocument* GetDocument() const;

  BLXmlNode* FirstChild() const { return mFirstChild; }
  BLXmlNode* LastChild() const { return mLastChild; }
  BLXmlNode* NextSibling() const { return mNext; }
  BLXmlNode* PreviousSibling() const { return mPrev; }
  // The first (last) child, next (previous) sibling whose value equals the name.
  BLXmlNode* FirstChild(const char* name) const;
  BLXmlNode* FirstChild(const char16_t* name) const;
  BLXmlNode* LastChild(const char* name) const;
  BLXmlNode* LastChild(const char16_t* name) const;
  BLXmlNode* NextSibling(const char* name) const;
  BLXmlNode* NextSibling(const char16_t* name) const;
  BLXmlNode* PreviousSibling(const char* name) const;
  BLXmlNode* PreviousSibling(const char16_t* name) const;
  // Elements only, optionally with a given name.
  BLXmlElement* FirstChildElement() const;
  BLXmlElement* FirstChildElement(const char* name) const;
  BLXmlElement* FirstChildElement(const char16_t* name) const;
  BLXmlElement* NextSiblingElement() const;
  BLXmlElement* NextSiblingElement(const char* name) const;
  BLXmlElement* NextSiblingElement(const char16_t* name) const;
  // The first child when `previous` is null, else the next sibling of `previous`; the second
  // form only visits children whose value equals the name.
  BLXmlNode* IterateChildren(const BLXmlNode* previous) const;
  BLXmlNode* IterateChildren(const char16_t* name, const BLXmlNode* previous) const;

  // Links the node itself as the last child; this node becomes its parent and owner. The node
  // must not be linked anywhere else. Returns it.
  BLXmlNode* LinkEndChild(BLXmlNode* node);
  // Link a clone of `node` (the caller keeps its own): at the end, before or after a child of
  // this node, or in the place of a child, which is destroyed. Null when the child is null or
  // not a child of this node, or when no clone can be made.
  BLXmlNode* InsertEndChild(const BLXmlNode& node);
  BLXmlNode* InsertBeforeChild(BLXmlNode* before, const BLXmlNode& node);
  BLXmlNode* InsertAfterChild(BLXmlNode* after, const BLXmlNode& node);
  BLXmlNode* ReplaceChild(BLXmlNode* replace, const BLXmlNode& node);
  // Unlinks and destroys a child; false when it is not a child of this node.
  bool RemoveChild(BLXmlNode* child);
  // Destroys all children.
  void Clear();

  // The node as its own type, or null when it is of another type.
  BLXmlDocument* ToDocument() const;
  BLXmlElement* ToElement() const;
  BLXmlComment* ToComment() const;
  BLXmlUnknown* ToUnknown() const;
  BLXmlText* ToText() const;
  BLXmlDeclaration* ToDeclaration() const;

  // Whether the node's value equals the name (ignoring case).
  static bool ValueIs(const BLXmlNode* node, const BLXmlString& name) { return node->mValue.EqualsNoCase(name); }

 protected:
  explicit BLXmlNode(NodeType type) : mType(type) {}

  // Parses the node at `p` with the running parse; the position after it, or null.
  virtual const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) = 0;
  // Links clones of the children into `target`; false when a clone failed.
  bool CopyChildrenTo(BLXmlNode& target) const;
  friend struct BLXmlParser;
  friend class BLXmlDocument;
  template <class>
  friend struct BLXmlChildList;

  NodeType mType;  // first, beside the arena flag of the base
  BLXmlNode* mParent = nullptr;
  BLXmlNode* mFirstChild = nullptr;
  BLXmlNode* mLastChild = nullptr;
  BLXmlString mValue;
  BLXmlNode* mPrev = nullptr;
  BLXmlNode* mNext = nullptr;
};

class BLXmlAttribute : public BLXmlBase {
 public:
  BLXmlAttribute() = default;
  BLXmlAttribute(const char* name, const char* value);
  BLXmlAttribute(const char16_t* name, const char16_t* value);
  ~BLXmlAttribute() override = default;

  const char16_t* Name() const { return mName.GetText(); }
  const char16_t* Value() const { return mValue.GetText(); }
  const BLXmlString& NameString() const { return mName; }
  const BLXmlString& ValueString() const { return mValue; }
  void SetName(const char16_t* name) {
    TouchArena();
    mName.AssignWide(name);
  }
  void SetValue(const char16_t* value) {
    TouchArena();
    mValue.AssignWide(value);
  }
  void SetValue(const BLXmlString& value) {
    TouchArena();
    mValue.Assign(value);
  }

  // The value read as a decimal integer or a floating-point number; an empty value reads as 0.
  int IntValue() const;
  double DoubleValue() const;
  // Format the value with "%d" and "%lf".
  void SetIntValue(int value);
  void SetDoubleValue(double value);

  // The next and previous attribute of the element; null at either end.
  BLXmlAttribute* Next() const { return mNext; }
  BLXmlAttribute* Previous() const { return mPrev; }

  // Reads an attribute (name="value") at `p`; the position after it, or null on failure.
  // `windows`, when given, tells whether the name is followed directly by ="WINDOWS.
  const char16_t* Parse(const char16_t* p, bool* windows = nullptr);

  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 private:
  friend class BLXmlElement;
  friend class BLXmlAttributeSet;
  friend struct BLXmlParser;

  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p, bool* windows);

  BLXmlString mName;
  BLXmlString mValue;
  BLXmlAttribute* mPrev = nullptr;  // null at either end of the element's list
  BLXmlAttribute* mNext = nullptr;
};

// The attributes of an element: a list in the order they were added. The element owns them.
class BLXmlAttributeSet {
 public:
  BLXmlAttributeSet() = default;
  BLXmlAttributeSet(const BLXmlAttributeSet&) = delete;
  BLXmlAttributeSet& operator=(const BLXmlAttributeSet&) = delete;
  ~BLXmlAttributeSet();

  BLXmlAttribute* First() const { return mFirst; }
  BLXmlAttribute* Last() const { return mLast; }
  // Links an attribute at the end; the set owns it from then on.
  void Add(BLXmlAttribute* attribute);
  // Unlinks an attribute without destroying it.
  void Remove(BLXmlAttribute* attribute);
  BLXmlAttribute* Find(const BLXmlString& name) const;
  // Destroys every attribute.
  void Clear();

 private:
  BLXmlAttribute* mFirst = nullptr;
  BLXmlAttribute* mLast = nullptr;
};

class BLXmlDocument : public BLXmlNode {
 public:
  BLXmlDocument();
  explicit BLXmlDocument(const char* fileName);
  explicit BLXmlDocument(const char16_t* fileName);
  // Destroys the tree, then frees the arena.
  ~BLXmlDocument() override;

  // Loads the file named by the value (after storing `fileName` as the value, when given)
  // through the virtual file system. True when the file was read and parsed without error; an
  // empty file gives false without an error. Nodes read up to a parse error stay in the tree.
  bool LoadFile();
  bool LoadFile(const char* fileName);
  bool LoadFile(const char16_t* fileName);
  // Loads from the bytes of a file held in memory, as LoadFile does after reading.
  bool LoadBytes(const void* data, std::size_t size);

  // Writes the tree as UTF-16 little-endian with a byte-order mark to the value's file or to
  // the given one (the value is not changed). The data goes to a temporary file that replaces
  // the old one only when everything was written; true when it did.
  bool SaveFile() const;
  bool SaveFile(const char* fileName) const;
  bool SaveFile(const char16_t* fileName) const;
  // The bytes SaveFile writes: FF FE followed by the printed text as UTF-16 little-endian.
  // False when the text is too long for one file.
  bool SaveBytes(BLArray<uint8_t>& bytes) const;

  // Parses a whole NUL-terminated text into this document (after its current children).
  // Returns the position where parsing stopped, or null after an error.
  const char16_t* Parse(const char16_t* text);

  bool HasError() const { return mError; }
  int GetErrorCode() const { return mErrorCode; }
  const char16_t* GetErrorText() const { return mErrorText.GetText(); }
  // Records an error: sets the flag and stores the code and its text.
  void SetError(int code);
  void ClearError();

  // Whether the next loads treat IF elements as platform blocks (on by default). Readers whose
  // format gives "if" a meaning of its own (GUI layouts) switch it off and see every IF element
  // with its content.
  void SetPlatformBlocks(bool on) { mPlatformBlocks = on; }
  bool GetPlatformBlocks() const { return mPlatformBlocks; }

  BLXmlNode* Clone() const override;
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

  // Turns the bytes of an XML file into text: UTF-16 with a byte-order mark in either byte
  // order, UTF-16 without a mark when one of the first two bytes is zero and the other is not,
  // otherwise Windows-1252 up to the first zero byte. The text ends at its first zero unit.
  static void DecodeBytes(const uint8_t* data, std::size_t size, BLXmlString& text);

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;

 private:
  bool SaveTo(const char16_t* fileName) const;

  friend struct BLXmlParseState;
  // Loads the bytes of a file: clears the tree (and the arena with it, unless `inArena`) and
  // parses. `writable` is the same bytes when they may be changed up to data[size] included,
  // else null. 8-bit text is parsed in the arena, where the tree shows its texts in place: where
  // it is when `inArena` (the bytes were read into the arena by AllocateText), else from a copy
  // made there.
  bool LoadText(const uint8_t* data, std::size_t size, uint8_t* writable, bool inArena);
  // Whether a file of `size` bytes that begins with these two bytes (as many as it has) is
  // 8-bit text rather than UTF-16.
  static bool IsNarrowText(const uint8_t* head, std::size_t size);
  // Destroys the tree and frees the arena: an untouched arena goes with its tree at once.
  void DropTree();

  bool mError = false;
  int mErrorCode = kBLXmlNoError;
  BLXmlString mErrorText;
  BLXmlArena* mArena = nullptr;  // made by the first parse
  bool mPlatformBlocks = true;
};

class BLXmlElement : public BLXmlNode {
 public:
  explicit BLXmlElement(const char* name);
  explicit BLXmlElement(const char16_t* name);
  // Destroys the attributes, then the children.
  ~BLXmlElement() override;

  // The value of the attribute with that name, or null. The second form also stores the value
  // read as a decimal integer in `*value` when it is given (0 when the attribute is missing).
  const char16_t* Attribute(const char* name) const;
  const char16_t* Attribute(const char16_t* name) const;
  const char16_t* Attribute(const char* name, int* value) const;
  const char16_t* Attribute(const char16_t* name, int* value) const;

  // Replaces the value of the attribute with that name or appends a new attribute. When no
  // attribute can be allocated, "Memory allocation failed." is recorded in the document.
  void SetAttribute(const char* name, const char* value);
  void SetAttribute(const char* name, const char16_t* value);
  void SetAttribute(const char16_t* name, const char16_t* value);
  void SetAttribute(const char* name, int value);
  // Unlinks and destroys the attribute with that name, if any.
  void RemoveAttribute(const char* name);

  BLXmlAttribute* FirstAttribute() const { return mAttributes.First(); }
  BLXmlAttribute* LastAttribute() const { return mAttributes.Last(); }

  BLXmlNode* Clone() const override;
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;

 private:
  friend struct BLXmlParser;
  BLXmlElement() : BLXmlNode(ELEMENT) {}
  void SetAttributeValue(const BLXmlString& name, const BLXmlString& value);
  // Reads the content after the start tag up to the end tag; null on failure.
  const char16_t* ReadContent(BLXmlParseState& state, const char16_t* p);

  BLXmlAttributeSet mAttributes;
};

class BLXmlComment : public BLXmlNode {
 public:
  BLXmlComment() : BLXmlNode(COMMENT) {}
  explicit BLXmlComment(const char16_t* text);
  BLXmlNode* Clone() const override;
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;
};

// A tag that is neither element, comment nor declaration (for example a document type line);
// the value is the text between its angle brackets.
class BLXmlUnknown : public BLXmlNode {
 public:
  BLXmlUnknown() : BLXmlNode(UNKNOWN) {}
  BLXmlNode* Clone() const override;
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;
};

class BLXmlText : public BLXmlNode {
 public:
  BLXmlText() : BLXmlNode(TEXT) {}
  explicit BLXmlText(const char16_t* text);
  // True when every character of the value is white space (also for an empty value).
  bool Blank() const;
  BLXmlNode* Clone() const override;
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;
};

class BLXmlDeclaration : public BLXmlNode {
 public:
  BLXmlDeclaration() : BLXmlNode(DECLARATION) {}
  BLXmlDeclaration(const char* version, const char* encoding, const char* standalone);
  BLXmlDeclaration(const char16_t* version, const char16_t* encoding, const char16_t* standalone);

  const char16_t* Version() const { return mVersion.GetText(); }
  const char16_t* Encoding() const { return mEncoding.GetText(); }
  const char16_t* Standalone() const { return mStandalone.GetText(); }

  BLXmlNode* Clone() const override;
  // The encoding is never printed: saved files are always UTF-16.
  using BLXmlBase::Print;
  void Print(BLXmlOutput& out, int depth) const override;
  void StreamOut(BLXmlString& out) const override;

 protected:
  const char16_t* ParseIn(BLXmlParseState& state, const char16_t* p) override;

 private:
  BLXmlString mVersion;
  BLXmlString mEncoding;
  BLXmlString mStandalone;
};
