// Adaptive Huffman coder (FGK style, bytes as symbols) for network messages.
//
// The tree starts from a single escape leaf (NYT, "not yet transmitted") for every message,
// so nothing carries over between messages. A byte seen before is sent as the path to its
// leaf (0 for child 0, 1 for child 1, root first); a new byte as the path to NYT followed by
// its 8 raw bits. After each byte the tree is updated the same way on both ends.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "net/bitstream.h"

class NetHuffmanCoder {
 public:
  NetHuffmanCoder();
  NetHuffmanCoder(const NetHuffmanCoder&) = delete;
  NetHuffmanCoder& operator=(const NetHuffmanCoder&) = delete;

  // The process-wide coder, made once at start-up and destroyed at shut-down. Instance()
  // is null outside that span. Not locked: used from the main thread only.
  static void CreateInstance();
  static void DestroyInstance();
  static NetHuffmanCoder* Instance();

  // The code of the stream's ceil(L / 8) bytes (L its bit length) followed by the pad count
  // p = 7 - ((L - 1) mod 8) in 3 bits. An empty stream gives the bits 000.
  std::unique_ptr<NetBitStream> Compress(const NetBitStream& in);
  // Reverse of Compress; null when the input is shorter than 3 bits, a code or raw byte is
  // cut off, or the pad count does not fit the decoded bytes.
  std::unique_ptr<NetBitStream> Decompress(const NetBitStream& in);

 private:
  static constexpr int32_t kNone = -1;

  struct Node {
    int32_t weight = 0;
    int32_t child[2] = {kNone, kNone};
    int32_t parent = kNone;
    // Links within the node's weight class (front = most recently entered).
    int32_t prev = kNone;
    int32_t next = kNone;
    uint8_t symbol = 0;
  };
  struct WeightClass {
    int32_t front = kNone;
    int32_t back = kNone;
  };

  void ResetTree();
  int32_t NewNode(int32_t weight);
  void PushFront(int32_t node);
  void Unlink(int32_t node);
  void Exchange(int32_t a, int32_t b);
  void AddSymbol(uint8_t symbol);
  void Update(int32_t node);
  void WriteCode(int32_t node, NetBitStream& out);

  // Nodes live in one array that keeps its memory from message to message.
  std::vector<Node> mNodes;
  // Weight classes by weight; an emptied class is erased. Its entries come from a pool that
  // keeps their memory, so a warm coder allocates nothing.
  std::pmr::unsynchronized_pool_resource mClassMemory;
  std::pmr::unordered_map<int32_t, WeightClass> mClasses{&mClassMemory};
  int32_t mLeafOf[256];
  int32_t mRoot = kNone;
  int32_t mNyt = kNone;
  std::vector<uint8_t> mPath;  // scratch for WriteCode
};
