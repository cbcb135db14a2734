#include "net/huffman.h"

#include <algorithm>
#include <limits>

namespace {
NetHuffmanCoder* gCoder = nullptr;
}  // namespace

NetHuffmanCoder::NetHuffmanCoder() {
  mNodes.reserve(513);  // 256 leaves, 255 inner nodes, the escape leaf and its old place
  mClasses.reserve(1024);
  ResetTree();
}

void NetHuffmanCoder::CreateInstance() {
  if (!gCoder) gCoder = new NetHuffmanCoder;
}

void NetHuffmanCoder::DestroyInstance() {
  delete gCoder;
  gCoder = nullptr;
}

NetHuffmanCoder* NetHuffmanCoder::Instance() { return gCoder; }

void NetHuffmanCoder::ResetTree() {
  mNodes.clear();
  mClasses.clear();
  std::fill(std::begin(mLeafOf), std::end(mLeafOf), kNone);
  mRoot = mNyt = NewNode(0);
}

int32_t NetHuffmanCoder::NewNode(int32_t weight) {
  Node node;
  node.weight = weight;
  mNodes.push_back(node);
  return static_cast<int32_t>(mNodes.size() - 1);
}

void NetHuffmanCoder::PushFront(int32_t n) {
  Node& node = mNodes[static_cast<size_t>(n)];
  WeightClass& cls = mClasses[node.weight];
  node.prev = kNone;
  node.next = cls.front;
  if (cls.front != kNone) mNodes[static_cast<size_t>(cls.front)].prev = n;
  cls.front = n;
  if (cls.back == kNone) cls.back = n;
}

void NetHuffmanCoder::Unlink(int32_t n) {
  Node& node = mNodes[static_cast<size_t>(n)];
  const auto it = mClasses.find(node.weight);
  WeightClass& cls = it->second;
  if (node.prev != kNone) {
    mNodes[static_cast<size_t>(node.prev)].next = node.next;
  } else {
    cls.front = node.next;
  }
  if (node.next != kNone) {
    mNodes[static_cast<size_t>(node.next)].prev = node.prev;
  } else {
    cls.back = node.prev;
  }
  node.prev = node.next = kNone;
  if (cls.front == kNone) mClasses.erase(it);
}

// Swaps what two places of the tree hold (symbol, weight and subtrees); the places keep
// their position in the tree and in their weight class, which is the same for both.
void NetHuffmanCoder::Exchange(int32_t a, int32_t b) {
  Node& na = mNodes[static_cast<size_t>(a)];
  Node& nb = mNodes[static_cast<size_t>(b)];
  std::swap(na.symbol, nb.symbol);
  std::swap(na.weight, nb.weight);
  std::swap(na.child[0], nb.child[0]);
  std::swap(na.child[1], nb.child[1]);
  for (int32_t place : {a, b}) {
    const Node& node = mNodes[static_cast<size_t>(place)];
    if (node.child[0] == kNone && node.child[1] == kNone) {
      mLeafOf[node.symbol] = place;
    } else {
      for (int32_t c : node.child) {
        if (c != kNone) mNodes[static_cast<size_t>(c)].parent = place;
      }
    }
  }
}

void NetHuffmanCoder::AddSymbol(uint8_t symbol) {
  const int32_t old = mNyt;
  mNodes[static_cast<size_t>(old)].weight = 1;
  PushFront(old);

  const int32_t leaf = NewNode(1);
  const int32_t nyt = NewNode(0);  // may move mNodes: no references held across these
  Node& leafNode = mNodes[static_cast<size_t>(leaf)];
  leafNode.symbol = symbol;
  leafNode.parent = old;
  mLeafOf[symbol] = leaf;
  PushFront(leaf);

  mNodes[static_cast<size_t>(nyt)].parent = old;
  mNodes[static_cast<size_t>(old)].child[0] = nyt;
  mNodes[static_cast<size_t>(old)].child[1] = leaf;
  mNyt = nyt;

  Update(mNodes[static_cast<size_t>(old)].parent);
}

void NetHuffmanCoder::Update(int32_t n) {
  while (n != kNone) {
    // The node that has had this weight longest.
    const int32_t s = mClasses.find(mNodes[static_cast<size_t>(n)].weight)->second.back;
    const int32_t parent = mNodes[static_cast<size_t>(n)].parent;
    bool stop = false;
    if (s == n) {
      // Already last: nothing to exchange.
    } else if (s == parent) {
      // The parent goes up first; then this node follows it and the walk ends here.
      Update(parent);
      stop = true;
    } else {
      Exchange(n, s);
      n = s;
    }
    Unlink(n);
    ++mNodes[static_cast<size_t>(n)].weight;
    PushFront(n);
    if (stop) return;
    n = mNodes[static_cast<size_t>(n)].parent;
  }
}

void NetHuffmanCoder::WriteCode(int32_t n, NetBitStream& out) {
  mPath.clear();
  for (int32_t p = mNodes[static_cast<size_t>(n)].parent; p != kNone;
       n = p, p = mNodes[static_cast<size_t>(p)].parent) {
    mPath.push_back(mNodes[static_cast<size_t>(p)].child[1] == n ? 1 : 0);
  }
  for (auto it = mPath.rbegin(); it != mPath.rend(); ++it) out.WriteBit(*it != 0);
}

std::unique_ptr<NetBitStream> NetHuffmanCoder::Compress(const NetBitStream& in) {
  ResetTree();
  auto out = std::make_unique<NetBitStream>();
  const uint32_t length = in.GetBitLength();
  const uint32_t bytes = length / 8 + (length % 8 != 0 ? 1 : 0);
  const NetBitStream::BlockList& blocks = in.GetBlocks();
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint8_t b = blocks[i / NetBitStream::kBlockSize][i % NetBitStream::kBlockSize];
    const int32_t leaf = mLeafOf[b];
    if (leaf != kNone) {
      WriteCode(leaf, *out);
      Update(leaf);
    } else {
      WriteCode(mNyt, *out);
      out->WriteU8(b, 8);
      AddSymbol(b);
    }
  }
  // Unused bits of the last byte; 0 for an empty stream (L - 1 wraps to all ones).
  const uint32_t pad = 7 - ((length - 1) % 8);
  out->WriteU32(pad, 3);
  return out;
}

std::unique_ptr<NetBitStream> NetHuffmanCoder::Decompress(const NetBitStream& in) {
  const uint32_t length = in.GetBitLength();
  if (length < 3) return nullptr;
  ResetTree();
  auto out = std::make_unique<NetBitStream>();
  uint32_t pos = 0;
  uint32_t budget = length - 3;
  while (budget > 0) {
    int32_t n = mRoot;
    while (mNodes[static_cast<size_t>(n)].child[0] != kNone) {
      if (budget == 0) return nullptr;  // the code stops inside a symbol
      n = mNodes[static_cast<size_t>(n)].child[in.BitAt(pos++) ? 1 : 0];
      --budget;
    }
    // The result's bit length must stay representable.
    if (out->GetBitLength() > std::numeric_limits<uint32_t>::max() - 8) return nullptr;
    if (n == mNyt) {
      if (budget < 8) return nullptr;  // raw byte cut off
      uint8_t b = 0;
      for (int i = 0; i < 8; ++i) b = static_cast<uint8_t>((b << 1) | (in.BitAt(pos++) ? 1 : 0));
      budget -= 8;
      out->WriteU8(b, 8);
      AddSymbol(b);
    } else {
      out->WriteU8(mNodes[static_cast<size_t>(n)].symbol, 8);
      Update(n);
    }
  }
  uint32_t pad = 0;
  for (int i = 0; i < 3; ++i) pad = (pad << 1) | (in.BitAt(pos++) ? 1u : 0u);
  const uint32_t bits = out->GetBitLength();
  // A pad count larger than the decoded bits cannot come from Compress.
  if (pad > bits) return nullptr;
  out->Truncate(bits - pad);
  out->SetReadPosition(0);
  return out;
}
