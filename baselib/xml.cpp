// The XML document model: nodes, attributes, tree editing, cloning, and loading and saving
// files through the virtual file system.
#include "baselib/xml.h"

#include <sys/mman.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "baselib/codepage.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml_tree.h"
#include "engine/heap.h"

namespace {

const char16_t* const kErrorTexts[kBLXmlErrorCount] = {
    u"No error",
    u"Error",
    u"Failed to open file",
    u"Memory allocation failed.",
    u"Error parsing Element.",
    u"Failed to read Element name",
    u"Error reading Element value.",
    u"Error reading Attributes.",
    u"Error: empty tag.",
    u"Error reading end tag.",
    u"Error parsing Unknown.",
    u"Error parsing Comment.",
    u"Error parsing Declaration.",
    u"Error document empty.",
};

// Writes printed text to a file as UTF-16 units.
class FileOutput : public BLXmlOutput {
 public:
  explicit FileOutput(BLFile* file) : mFile(file) {}
  void Write(const char16_t* text, uint32_t length) override {
    // WriteWideText takes a terminated text: write through a terminated chunk.
    char16_t chunk[512];
    while (length > 0) {
      const uint32_t n = length < 511 ? length : 511;
      std::memcpy(chunk, text, n * sizeof(char16_t));
      chunk[n] = 0;
      mFile->WriteWideText(chunk);
      text += n;
      length -= n;
    }
  }

 private:
  BLFile* mFile;
};

bool IsWhite(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

// The leading decimal integer of a text, as the C library's atoi reads it (white space, a sign,
// digits); clamped to the int range.
int ReadInt(const char16_t* text) {
  const char16_t* p = text;
  while (IsWhite(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The leading floating-point number of a text, as atof reads it; 0 when there is none.
double ReadDouble(const char16_t* text) {
  const char16_t* p = text;
  while (IsWhite(*p)) ++p;
  char narrow[128];
  int n = 0;
  if (*p == u'+') ++p;
  for (; *p != 0 && *p < 0x80 && n < static_cast<int>(sizeof(narrow)) - 1; ++p) narrow[n++] = static_cast<char>(*p);
  double value = 0.0;
  std::from_chars(narrow, narrow + n, value);
  return value;
}

}  // namespace

int BLXmlTextToInt(const char16_t* text) { return text != nullptr ? ReadInt(text) : 0; }

double BLXmlTextToDouble(const char16_t* text) { return text != nullptr ? ReadDouble(text) : 0.0; }

BLString BLXmlFixedText(double value, int decimals) {
  char text[400];  // the longest double in fixed form, with nine decimals
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  const auto result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return BLString("0");
  *result.ptr = '\0';
  return BLString(text);
}

const char16_t* BLXmlErrorText(int code) {
  if (code < 0 || code >= kBLXmlErrorCount) return kErrorTexts[kBLXmlError];
  return kErrorTexts[code];
}

// ---- base -------------------------------------------------------------------------------------

// A node or attribute made in an arena carries the arena flag; deleting one runs its destructor
// and leaves the memory to the arena.
void* BLXmlBase::operator new(std::size_t size) noexcept { return eng::HeapAlloc(size); }


void BLXmlBase::operator delete(BLXmlBase* object, std::destroying_delete_t) noexcept {
  const bool inArena = object->mInArena;
  object->~BLXmlBase();
  if (!inArena) eng::HeapFree(object);
}

void BLXmlBase::operator delete(void* block) noexcept { eng::HeapFree(block); }

void BLXmlBase::operator delete(void* /*block*/, BLXmlArena& /*arena*/) noexcept {}

// ---- arena ------------------------------------------------------------------------------------

namespace {

// Arena blocks of at least this size are mapped from the system on their own and asked for
// huge pages: a large document then touches its memory in a few page faults instead of one per
// 4 KiB page, which is most of the cost of filling fresh memory. The size is a multiple of the
// huge page size (and so of the arena's page size).
constexpr std::size_t kMappedBlock = std::size_t{2} << 20;
static_assert(kMappedBlock % BLXmlArena::kPageSize == 0);

void* MapArenaBlock(std::size_t size) noexcept {
  // Mapped with room to align the start to a huge page; the rest is given back.
  const std::size_t room = size + kMappedBlock;
  void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kMappedBlock - 1) & ~(static_cast<uintptr_t>(kMappedBlock) - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + room;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

constexpr std::size_t kBlockHeader = 32;  // the Block, rounded up
constexpr std::size_t kPageHeader = 8;    // the arena's address

void FreeArenaBlock(void* block, std::size_t size) noexcept {
  if (size >= kMappedBlock) {
    munmap(block, size);
  } else {
    std::free(block);
  }
}

// The blocks of the thread's freed arenas, up to kCachedBytes, for its next arenas: documents
// are read one after another, and memory used before costs no page faults.
constexpr std::size_t kCachedBytes = std::size_t{64} << 20;
struct CachedBlock {
  CachedBlock* next;
  std::size_t size;
};
// Plain data, so that it stays usable until the thread is gone: an arena freed after the
// thread's cache was closed (a document destroyed with the program's static objects) frees its
// blocks at once.
struct BlockCache {
  void Release() noexcept {
    while (first != nullptr) {
      CachedBlock* next = first->next;
      FreeArenaBlock(first, first->size);
      first = next;
    }
    bytes = 0;
  }
  CachedBlock* first;
  std::size_t bytes;
  bool closed;
};
thread_local BlockCache tCache{nullptr, 0, false};

// Frees the cached blocks and closes the cache when the thread ends.
struct BlockCacheCloser {
  ~BlockCacheCloser() {
    tCache.Release();
    tCache.closed = true;
  }
};
thread_local BlockCacheCloser tCacheCloser;

}  // namespace

void BLXmlArena::ReleaseCachedBlocks() noexcept { tCache.Release(); }

namespace {

// The texts of documents that span pages, with their arenas: a place in one finds its arena
// here, as the page it lies in begins with text rather than the arena's address. Documents of
// all threads list their texts here, so the list has a lock; it is only asked when a string
// shown in place is widened, once per string.
struct TextBlock {
  uintptr_t begin;
  uintptr_t end;
  BLXmlArena* arena;
};
struct TextBlocks {
  std::mutex lock;
  std::vector<TextBlock> blocks;
  std::atomic<std::size_t> count{0};
};
TextBlocks& ListedTexts() {
  static TextBlocks* texts = new TextBlocks();  // never destroyed: documents may outlive statics
  return *texts;
}

}  // namespace

void* BLXmlArena::AllocateText(std::size_t bytes) noexcept {
  const std::size_t reservedBefore = mReserved;
  void* place = Allocate(bytes);
  if (place == nullptr || bytes + 7 <= kPageSize - kBlockHeader) return place;  // within one page
  TextBlocks& texts = ListedTexts();
  const auto begin = reinterpret_cast<uintptr_t>(place);
  try {
    std::lock_guard<std::mutex> guard(texts.lock);
    texts.blocks.push_back({begin, begin + bytes, this});
    texts.count.store(texts.blocks.size(), std::memory_order_release);
  } catch (...) {
    return nullptr;  // the block stays in the arena, unused
  }
  mHasTextBlocks = true;
  mTextReserved = mReserved - reservedBefore;
  return place;
}

BLXmlArena* BLXmlArena::OfText(const void* place) noexcept {
  TextBlocks& texts = ListedTexts();
  if (texts.count.load(std::memory_order_acquire) != 0) {
    const auto at = reinterpret_cast<uintptr_t>(place);
    std::lock_guard<std::mutex> guard(texts.lock);
    for (const TextBlock& block : texts.blocks) {
      if (at >= block.begin && at < block.end) return block.arena;
    }
  }
  return Of(place);
}

BLXmlArena::Block* BLXmlArena::NewBlock(std::size_t size) noexcept {
  size = (size + kPageSize - 1) & ~(kPageSize - 1);
  Block* block = nullptr;
  // The smallest cached block large enough, so that documents read one after another take the
  // same blocks again.
  CachedBlock** best = nullptr;
  for (CachedBlock** link = &tCache.first; *link != nullptr; link = &(*link)->next) {
    if ((*link)->size >= size && (best == nullptr || (*link)->size < (*best)->size)) best = link;
  }
  if (best != nullptr) {
    CachedBlock* cached = *best;
    *best = cached->next;
    tCache.bytes -= cached->size;
    size = cached->size;
    block = reinterpret_cast<Block*>(cached);
  }
  if (block == nullptr && size >= kMappedBlock) {
    size = (size + kMappedBlock - 1) & ~(kMappedBlock - 1);
    block = static_cast<Block*>(MapArenaBlock(size));
  } else if (block == nullptr) {
    block = static_cast<Block*>(std::aligned_alloc(kPageSize, size));
  }
  if (block == nullptr) return nullptr;
  static_assert(sizeof(Block) <= kBlockHeader);
  block->arena = this;
  block->next = mBlocks;
  block->size = size;
  mBlocks = block;
  mReserved += size;
  return block;
}

void* BLXmlArena::AllocateInNewPage(std::size_t bytes) noexcept {
  if (bytes > kPageSize - kBlockHeader) {
    // A block of its own, the current page stays.
    Block* block = NewBlock(bytes + kBlockHeader);
    return block != nullptr ? reinterpret_cast<unsigned char*>(block) + kBlockHeader : nullptr;
  }
  if (mEnd != nullptr && mEnd < mBlockEnd) {
    // The next page of the current block.
    unsigned char* page = mEnd;
    BLXmlArena* self = this;
    std::memcpy(page, &self, sizeof(self));
    mCursor = page + kPageHeader;
    mEnd = page + kPageSize;
  } else {
    // Blocks grow with the arena (64 KiB up to 8 MiB) so that a large document takes few of
    // them and a small one wastes little. Blocks from 2 MiB on are mapped in whole huge pages.
    // The text a document is read from does not count: the blocks follow the nodes.
    const std::size_t nodes = mReserved - mTextReserved;
    const std::size_t size = nodes < kPageSize ? kPageSize : (nodes < (8u << 20) ? nodes : (8u << 20));
    Block* block = NewBlock(size);
    if (block == nullptr) return nullptr;
    auto* start = reinterpret_cast<unsigned char*>(block);
    mCursor = start + kBlockHeader;
    mEnd = start + kPageSize;
    mBlockEnd = start + block->size;
  }
  void* result = mCursor;
  mCursor += bytes;
  return result;
}

void BLXmlArena::Reset() noexcept {
  if (mHasTextBlocks) {
    TextBlocks& texts = ListedTexts();
    std::lock_guard<std::mutex> guard(texts.lock);
    std::erase_if(texts.blocks, [this](const TextBlock& block) { return block.arena == this; });
    texts.count.store(texts.blocks.size(), std::memory_order_release);
    mHasTextBlocks = false;
  }
  while (mBlocks != nullptr) {
    Block* next = mBlocks->next;
    const std::size_t size = mBlocks->size;
    if (!tCache.closed && tCache.bytes + size <= kCachedBytes) {
      static_cast<void>(&tCacheCloser);  // made with the first block kept, closes the cache
      auto* cached = reinterpret_cast<CachedBlock*>(mBlocks);
      cached->next = tCache.first;
      cached->size = size;
      tCache.first = cached;
      tCache.bytes += size;
    } else {
      FreeArenaBlock(mBlocks, size);
    }
    mBlocks = next;
  }
  mCursor = nullptr;
  mEnd = nullptr;
  mBlockEnd = nullptr;
  mReserved = 0;
  mTextReserved = 0;
  mTouched = false;
}

void BLXmlBase::Print(BLFile* file, int depth) const {
  if (file == nullptr) return;
  FileOutput out(file);
  Print(out, depth);
}

// ---- node -------------------------------------------------------------------------------------

BLXmlNode::~BLXmlNode() { Clear(); }

BLXmlDocument* BLXmlNode::GetDocument() const {
  for (const BLXmlNode* node = this; node != nullptr; node = node->mParent) {
    if (node->mType == DOCUMENT) return node->ToDocument();
  }
  return nullptr;
}

namespace {

using XmlChildList = BLXmlChildList<BLXmlNode>;

// Accepts nodes whose value equals a name (ignoring case), optionally elements only.
// A name asked for by a lookup, as a string to compare with: narrow names are shown as their
// bytes (no copy, no widening: comparisons read bytes through the code page), wide names copied.
// Only compared, never read as characters, so the bytes need not lie in an arena.
BLXmlString LookupName(const char* name) {
  BLXmlString shown;
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length > 0 && length < UINT32_MAX)
    shown.BorrowNarrow(reinterpret_cast<const unsigned char*>(name), static_cast<uint32_t>(length));
  return shown;
}
BLXmlString LookupName(const char16_t* name) { return BLXmlString(name); }

struct XmlNamedNode {
  const BLXmlString& name;
  bool elementsOnly;
  bool operator()(const BLXmlNode* node) const {
    return (!elementsOnly || node->Type() == BLXmlNode::ELEMENT) && BLXmlNode::ValueIs(node, name);
  }
};

bool IsXmlElement(const BLXmlNode* node) { return node->Type() == BLXmlNode::ELEMENT; }

}  // namespace

BLXmlNode* BLXmlNode::FirstChild(const char* name) const {
  return XmlChildList::Find(mFirstChild, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::FirstChild(const char16_t* name) const {
  return XmlChildList::Find(mFirstChild, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::LastChild(const char* name) const {
  return XmlChildList::Find(mLastChild, &BLXmlNode::mPrev, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::LastChild(const char16_t* name) const {
  return XmlChildList::Find(mLastChild, &BLXmlNode::mPrev, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::NextSibling(const char* name) const {
  return XmlChildList::Find(mNext, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::NextSibling(const char16_t* name) const {
  return XmlChildList::Find(mNext, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::PreviousSibling(const char* name) const {
  return XmlChildList::Find(mPrev, &BLXmlNode::mPrev, XmlNamedNode{LookupName(name), false});
}

BLXmlNode* BLXmlNode::PreviousSibling(const char16_t* name) const {
  return XmlChildList::Find(mPrev, &BLXmlNode::mPrev, XmlNamedNode{LookupName(name), false});
}

BLXmlElement* BLXmlNode::FirstChildElement() const {
  BLXmlNode* node = XmlChildList::Find(mFirstChild, &BLXmlNode::mNext, IsXmlElement);
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlElement* BLXmlNode::FirstChildElement(const char* name) const {
  BLXmlNode* node = XmlChildList::Find(mFirstChild, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), true});
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlElement* BLXmlNode::FirstChildElement(const char16_t* name) const {
  BLXmlNode* node = XmlChildList::Find(mFirstChild, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), true});
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlElement* BLXmlNode::NextSiblingElement() const {
  BLXmlNode* node = XmlChildList::Find(mNext, &BLXmlNode::mNext, IsXmlElement);
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlElement* BLXmlNode::NextSiblingElement(const char* name) const {
  BLXmlNode* node = XmlChildList::Find(mNext, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), true});
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlElement* BLXmlNode::NextSiblingElement(const char16_t* name) const {
  BLXmlNode* node = XmlChildList::Find(mNext, &BLXmlNode::mNext, XmlNamedNode{LookupName(name), true});
  return node != nullptr ? node->ToElement() : nullptr;
}

BLXmlNode* BLXmlNode::IterateChildren(const BLXmlNode* previous) const {
  return previous == nullptr ? mFirstChild : previous->mNext;
}

BLXmlNode* BLXmlNode::IterateChildren(const char16_t* name, const BLXmlNode* previous) const {
  return previous == nullptr ? FirstChild(name) : previous->NextSibling(name);
}

BLXmlNode* BLXmlNode::LinkEndChild(BLXmlNode* node) {
  if (node == nullptr) return nullptr;
  if (!node->mInArena) TouchArena();
  XmlChildList::Link(*this, node, mLastChild, nullptr);
  return node;
}

BLXmlNode* BLXmlNode::InsertEndChild(const BLXmlNode& node) {
  return LinkEndChild(node.Clone());
}

BLXmlNode* BLXmlNode::InsertBeforeChild(BLXmlNode* before, const BLXmlNode& node) {
  TouchArena();
  return XmlChildList::InsertBefore(*this, before, node);
}

BLXmlNode* BLXmlNode::InsertAfterChild(BLXmlNode* after, const BLXmlNode& node) {
  TouchArena();
  return XmlChildList::InsertAfter(*this, after, node);
}

BLXmlNode* BLXmlNode::ReplaceChild(BLXmlNode* replace, const BLXmlNode& node) {
  TouchArena();
  return XmlChildList::Replace(*this, replace, node);
}

bool BLXmlNode::RemoveChild(BLXmlNode* child) { return XmlChildList::Remove(*this, child); }

void BLXmlNode::Clear() { XmlChildList::DeleteAll(*this); }

bool BLXmlNode::CopyChildrenTo(BLXmlNode& target) const { return XmlChildList::CopyChildren(*this, target); }
BLXmlDocument* BLXmlNode::ToDocument() const {
  return mType == DOCUMENT ? static_cast<BLXmlDocument*>(const_cast<BLXmlNode*>(this)) : nullptr;
}
BLXmlElement* BLXmlNode::ToElement() const {
  return mType == ELEMENT ? static_cast<BLXmlElement*>(const_cast<BLXmlNode*>(this)) : nullptr;
}
BLXmlComment* BLXmlNode::ToComment() const {
  return mType == COMMENT ? static_cast<BLXmlComment*>(const_cast<BLXmlNode*>(this)) : nullptr;
}
BLXmlUnknown* BLXmlNode::ToUnknown() const {
  return mType == UNKNOWN ? static_cast<BLXmlUnknown*>(const_cast<BLXmlNode*>(this)) : nullptr;
}
BLXmlText* BLXmlNode::ToText() const {
  return mType == TEXT ? static_cast<BLXmlText*>(const_cast<BLXmlNode*>(this)) : nullptr;
}
BLXmlDeclaration* BLXmlNode::ToDeclaration() const {
  return mType == DECLARATION ? static_cast<BLXmlDeclaration*>(const_cast<BLXmlNode*>(this)) : nullptr;
}

// ---- attributes -------------------------------------------------------------------------------

BLXmlAttribute::BLXmlAttribute(const char* name, const char* value) {
  mName.AssignNarrow(name);
  mValue.AssignNarrow(value);
}

BLXmlAttribute::BLXmlAttribute(const char16_t* name, const char16_t* value) {
  mName.AssignWide(name);
  mValue.AssignWide(value);
}

int BLXmlAttribute::IntValue() const { return ReadInt(mValue.GetText()); }

double BLXmlAttribute::DoubleValue() const { return ReadDouble(mValue.GetText()); }

void BLXmlAttribute::SetIntValue(int value) {
  TouchArena();
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  mValue.AssignNarrow(buffer);
}

void BLXmlAttribute::SetDoubleValue(double value) {
  TouchArena();
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof(buffer), "%lf", value);
  if (n < 0 || n >= static_cast<int>(sizeof(buffer))) buffer[sizeof(buffer) - 1] = 0;
  mValue.AssignNarrow(buffer);
}

BLXmlAttributeSet::~BLXmlAttributeSet() { Clear(); }

void BLXmlAttributeSet::Add(BLXmlAttribute* attribute) {
  attribute->mNext = nullptr;
  attribute->mPrev = mLast;
  if (mLast != nullptr) {
    mLast->mNext = attribute;
  } else {
    mFirst = attribute;
  }
  mLast = attribute;
}

void BLXmlAttributeSet::Remove(BLXmlAttribute* attribute) {
  if (attribute->mPrev != nullptr) {
    attribute->mPrev->mNext = attribute->mNext;
  } else {
    mFirst = attribute->mNext;
  }
  if (attribute->mNext != nullptr) {
    attribute->mNext->mPrev = attribute->mPrev;
  } else {
    mLast = attribute->mPrev;
  }
  attribute->mNext = nullptr;
  attribute->mPrev = nullptr;
}

BLXmlAttribute* BLXmlAttributeSet::Find(const BLXmlString& name) const {
  for (BLXmlAttribute* a = First(); a != nullptr; a = a->Next())
    if (a->mName.EqualsNoCase(name)) return a;
  return nullptr;
}

void BLXmlAttributeSet::Clear() {
  BLXmlAttribute* a = mFirst;
  mFirst = nullptr;
  mLast = nullptr;
  while (a != nullptr) {
    BLXmlAttribute* next = a->mNext;
    delete a;
    a = next;
  }
}

// ---- document ---------------------------------------------------------------------------------

BLXmlDocument::BLXmlDocument() : BLXmlNode(DOCUMENT) {}

BLXmlDocument::BLXmlDocument(const char* fileName) : BLXmlNode(DOCUMENT) { mValue.AssignNarrow(fileName); }

BLXmlDocument::BLXmlDocument(const char16_t* fileName) : BLXmlNode(DOCUMENT) { mValue.AssignWide(fileName); }

BLXmlDocument::~BLXmlDocument() {
  DropTree();  // the nodes in the arena go before the arena
  delete mArena;
}

void BLXmlDocument::DropTree() {
  // Nodes linked by hand below parsed nodes touch the arena; nodes linked by hand at the top
  // are seen here.
  bool arenaOnly = mArena != nullptr && !mArena->IsTouched();
  for (const BLXmlNode* node = mFirstChild; arenaOnly && node != nullptr; node = node->mNext) arenaOnly = node->mInArena;
  if (arenaOnly) {
    // Every node of the tree lives in the arena and holds nothing else.
    mFirstChild = nullptr;
    mLastChild = nullptr;
  } else {
    Clear();
  }
  if (mArena != nullptr) mArena->Reset();
}

void BLXmlDocument::SetError(int code) {
  mError = true;
  mErrorCode = code;
  mErrorText.AssignWide(BLXmlErrorText(code));
}

void BLXmlDocument::ClearError() {
  mError = false;
  mErrorCode = kBLXmlNoError;
  mErrorText.Release();
}

bool BLXmlDocument::LoadFile(const char* fileName) {
  if (fileName != nullptr) mValue.AssignNarrow(fileName);
  return LoadFile();
}

bool BLXmlDocument::LoadFile(const char16_t* fileName) {
  if (fileName != nullptr) mValue.AssignWide(fileName);
  return LoadFile();
}

bool BLXmlDocument::LoadFile() {
  DropTree();
  ClearError();
  BLFile* file = BLFileSystem::Open(mValue.GetText(), BLFM_READ, true, 0);
  if (file == nullptr) {
    SetError(kBLXmlErrorOpeningFile);
    return false;
  }
  const int size = file->GetSize();
  if (size <= 0) {
    BLFileSystem::Close(file);
    return false;
  }
  if (size > kBLXmlMaxFileSize) {
    BLFileSystem::Close(file);
    SetError(kBLXmlErrorOutOfMemory);
    return false;
  }
  // 8-bit text is read into the arena, where the tree shows its texts in place; the bytes of a
  // UTF-16 file only until they are decoded. The first two bytes tell which.
  uint8_t head[2] = {0, 0};
  const int headSize = size < 2 ? size : 2;
  int read = file->Read(head, headSize);
  uint8_t* buffer = nullptr;
  bool inArena = false;
  if (read == headSize) {
    if (IsNarrowText(head, static_cast<std::size_t>(size))) {
      if (mArena == nullptr) mArena = new (std::nothrow) BLXmlArena();
      if (mArena != nullptr) {
        buffer = static_cast<uint8_t*>(mArena->AllocateText(static_cast<std::size_t>(size) + 1));
        inArena = buffer != nullptr;
      }
    }
    if (buffer == nullptr) buffer = static_cast<uint8_t*>(eng::HeapAlloc(static_cast<std::size_t>(size) + 1));
    if (buffer == nullptr) {
      BLFileSystem::Close(file);
      SetError(kBLXmlErrorOutOfMemory);
      return false;
    }
    std::memcpy(buffer, head, static_cast<std::size_t>(headSize));
    if (size > headSize) read += file->Read(buffer + headSize, size - headSize);
  }
  BLFileSystem::Close(file);
  if (read != size) {
    if (!inArena) eng::HeapFree(buffer);
    SetError(kBLXmlErrorOpeningFile);
    return false;
  }
  // The tree is read from the bytes (8-bit text, where they are) or from their decoded form.
  const bool loaded = LoadText(buffer, static_cast<std::size_t>(size), buffer, inArena);
  if (!inArena) eng::HeapFree(buffer);
  return loaded;
}

bool BLXmlDocument::LoadBytes(const void* data, std::size_t size) {
  DropTree();
  ClearError();
  if (data == nullptr || size == 0) return false;
  if (size > static_cast<std::size_t>(kBLXmlMaxFileSize)) {
    SetError(kBLXmlErrorOutOfMemory);
    return false;
  }
  return LoadText(static_cast<const uint8_t*>(data), size, nullptr, false);
}

bool BLXmlDocument::SaveBytes(BLArray<uint8_t>& bytes) const {
  BLXmlString text;
  BLXmlStringOutput out(text);
  Print(out, 0);
  const uint32_t length = text.GetLength();
  if (length > (static_cast<uint32_t>(INT_MAX) - 2) / 2) return false;
  bytes.SetSize(static_cast<int>(2 + 2 * length));
  uint8_t* p = bytes.GetData();
  *p++ = 0xFF;
  *p++ = 0xFE;
  const char16_t* t = text.GetText();
  for (uint32_t i = 0; i < length; ++i) {
    *p++ = static_cast<uint8_t>(t[i] & 0xFF);
    *p++ = static_cast<uint8_t>(t[i] >> 8);
  }
  return true;
}

bool BLXmlDocument::SaveFile() const { return SaveTo(mValue.GetText()); }

bool BLXmlDocument::SaveFile(const char* fileName) const {
  const BLWString name(fileName);
  return SaveTo(name.GetText());
}

bool BLXmlDocument::SaveFile(const char16_t* fileName) const { return SaveTo(fileName); }

bool BLXmlDocument::SaveTo(const char16_t* fileName) const {
  if (fileName == nullptr || *fileName == 0) return false;
  BLArray<uint8_t> bytes;
  return SaveBytes(bytes) && BLXmlReplaceFile(fileName, bytes);
}

bool BLXmlReplaceFile(const char16_t* fileName, const BLArray<uint8_t>& bytes) {
  BLFile* file = BLFileSystem::OpenForReplace(fileName, true, 0);
  if (file == nullptr) return false;
  const int written = file->Write(bytes.GetData(), bytes.GetSize());
  if (written != bytes.GetSize()) file->Abandon();
  const bool committed = file->Commit();
  BLFileSystem::Close(file);
  return committed && written == bytes.GetSize();
}

BLXmlNode* BLXmlDocument::Clone() const {
  auto* clone = new BLXmlDocument();
  if (clone == nullptr) return nullptr;
  clone->mValue.Assign(mValue);
  clone->mError = mError;
  clone->mErrorText.Assign(mErrorText);
  if (!CopyChildrenTo(*clone)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

// ---- element ----------------------------------------------------------------------------------

BLXmlElement::BLXmlElement(const char* name) : BLXmlNode(ELEMENT) { mValue.AssignNarrow(name); }

BLXmlElement::BLXmlElement(const char16_t* name) : BLXmlNode(ELEMENT) { mValue.AssignWide(name); }

BLXmlElement::~BLXmlElement() {
  mAttributes.Clear();
  Clear();
}

const char16_t* BLXmlElement::Attribute(const char* name) const {
  const BLXmlAttribute* a = mAttributes.Find(LookupName(name));
  return a != nullptr ? a->Value() : nullptr;
}

const char16_t* BLXmlElement::Attribute(const char16_t* name) const {
  const BLXmlAttribute* a = mAttributes.Find(LookupName(name));
  return a != nullptr ? a->Value() : nullptr;
}

const char16_t* BLXmlElement::Attribute(const char* name, int* value) const {
  const char16_t* text = Attribute(name);
  if (value != nullptr) *value = text != nullptr ? ReadInt(text) : 0;
  return text;
}

const char16_t* BLXmlElement::Attribute(const char16_t* name, int* value) const {
  const char16_t* text = Attribute(name);
  if (value != nullptr) *value = text != nullptr ? ReadInt(text) : 0;
  return text;
}

void BLXmlElement::SetAttributeValue(const BLXmlString& name, const BLXmlString& value) {
  TouchArena();
  if (BLXmlAttribute* existing = mAttributes.Find(name)) {
    existing->mValue.Assign(value);
    return;
  }
  auto* attribute = new BLXmlAttribute();
  if (attribute == nullptr) {
    if (BLXmlDocument* document = GetDocument()) document->SetError(kBLXmlErrorOutOfMemory);
    return;
  }
  attribute->mName.Assign(name);
  attribute->mValue.Assign(value);
  mAttributes.Add(attribute);
}

void BLXmlElement::SetAttribute(const char* name, const char* value) {
  SetAttributeValue(BLXmlString(name), BLXmlString(value));
}

void BLXmlElement::SetAttribute(const char* name, const char16_t* value) {
  SetAttributeValue(BLXmlString(name), BLXmlString(value));
}

void BLXmlElement::SetAttribute(const char16_t* name, const char16_t* value) {
  SetAttributeValue(BLXmlString(name), BLXmlString(value));
}

void BLXmlElement::SetAttribute(const char* name, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  SetAttributeValue(BLXmlString(name), BLXmlString(buffer));
}

void BLXmlElement::RemoveAttribute(const char* name) {
  if (BLXmlAttribute* a = mAttributes.Find(LookupName(name))) {
    mAttributes.Remove(a);
    delete a;
  }
}

BLXmlNode* BLXmlElement::Clone() const {
  auto* clone = new BLXmlElement();
  if (clone == nullptr) return nullptr;
  clone->mValue.Assign(mValue);
  for (const BLXmlAttribute* a = mAttributes.First(); a != nullptr; a = a->Next()) {
    auto* copy = new BLXmlAttribute();
    if (copy == nullptr) {
      delete clone;
      return nullptr;
    }
    copy->mName.Assign(a->mName);
    copy->mValue.Assign(a->mValue);
    clone->mAttributes.Add(copy);
  }
  if (!CopyChildrenTo(*clone)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

// ---- comment, unknown, text, declaration ----------------------------------------------------

BLXmlComment::BLXmlComment(const char16_t* text) : BLXmlNode(COMMENT) { mValue.AssignWide(text); }

BLXmlNode* BLXmlComment::Clone() const {
  auto* clone = new BLXmlComment();
  if (clone != nullptr) clone->mValue.Assign(mValue);
  return clone;
}

BLXmlNode* BLXmlUnknown::Clone() const {
  auto* clone = new BLXmlUnknown();
  if (clone != nullptr) clone->mValue.Assign(mValue);
  return clone;
}

BLXmlText::BLXmlText(const char16_t* text) : BLXmlNode(TEXT) { mValue.AssignWide(text); }

bool BLXmlText::Blank() const {
  const char16_t* t = mValue.GetText();
  for (uint32_t i = 0, n = mValue.GetLength(); i < n; ++i)
    if (!IsWhite(t[i])) return false;
  return true;
}

BLXmlNode* BLXmlText::Clone() const {
  auto* clone = new BLXmlText();
  if (clone != nullptr) clone->mValue.Assign(mValue);
  return clone;
}

BLXmlDeclaration::BLXmlDeclaration(const char* version, const char* encoding, const char* standalone)
    : BLXmlNode(DECLARATION) {
  mVersion.AssignNarrow(version);
  mEncoding.AssignNarrow(encoding);
  mStandalone.AssignNarrow(standalone);
}

BLXmlDeclaration::BLXmlDeclaration(const char16_t* version, const char16_t* encoding,
                                   const char16_t* standalone)
    : BLXmlNode(DECLARATION) {
  mVersion.AssignWide(version);
  mEncoding.AssignWide(encoding);
  mStandalone.AssignWide(standalone);
}

BLXmlNode* BLXmlDeclaration::Clone() const {
  auto* clone = new BLXmlDeclaration();
  if (clone == nullptr) return nullptr;
  clone->mVersion.Assign(mVersion);
  clone->mEncoding.Assign(mEncoding);
  clone->mStandalone.Assign(mStandalone);
  return clone;
}
