#include "net/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Expected codes below were worked out from the coding rules independently of this
// implementation (by hand for the short ones, with a separate model for the longer ones).

namespace {

NetBitStream StreamOf(const std::vector<uint8_t>& bytes) {
  NetBitStream s;
  if (!bytes.empty()) s.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return s;
}

NetBitStream StreamOf(const std::string& text) {
  return StreamOf(std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Hex(const NetBitStream& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  const uint32_t bytes = (s.GetBitLength() + 7) / 8;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint8_t b = s.GetBlocks()[i / 32][i % 32];
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string HuffmanBits(const NetBitStream& s) {
  std::string out;
  for (uint32_t i = 0; i < s.GetBitLength(); ++i) out.push_back(s.BitAt(i) ? '1' : '0');
  return out;
}

NetBitStream FromBits(const std::string& bits) {
  NetBitStream s;
  for (char c : bits) s.WriteBit(c == '1');
  return s;
}

// Compresses, checks the expansion gives back exactly the same bits, returns the code.
NetBitStream RoundTrip(const NetBitStream& in) {
  auto packed = in.Compress();
  EXPECT_NE(packed, nullptr);
  if (!packed) return NetBitStream();
  auto back = packed->Decompress();
  EXPECT_NE(back, nullptr);
  if (back) {
    EXPECT_EQ(back->GetBitLength(), in.GetBitLength());
    EXPECT_EQ(HuffmanBits(*back), HuffmanBits(in));
    EXPECT_EQ(back->GetReadPosition(), 0u);
  }
  return *packed;
}

}  // namespace

TEST(NetHuffmanCoder, KnownCodes) {
  struct Case {
    const char* text;
    uint32_t bits;
    const char* hex;
  };
  const Case cases[] = {
      // a raw; NYT code 0, b raw; NYT code 00, c raw; pad 000.
      {"abc", 30, "61310c60"},
      // a raw, then a single 1 per further a: 8 + 3 bits, pad 000.
      {"aaaa", 14, "61e0"},
      // After "ab" the tree is {{NYT, b}, a}: b codes as 01.
      {"abb", 22, "613120"},
      {"abracadabra", 63, "61310e48c6c646c0"},
      {"", 3, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NetBitStream packed = RoundTrip(StreamOf(std::string(c.text)));
    EXPECT_EQ(packed.GetBitLength(), c.bits);
    EXPECT_EQ(Hex(packed), c.hex);
  }
  NetBitStream abc = *StreamOf(std::string("abc")).Compress();
  EXPECT_EQ(HuffmanBits(abc), "01100001" "0" "01100010" "00" "01100011" "000");
}

TEST(NetHuffmanCoder, LongerKnownCodes) {
  const std::string text =
      "efahdacbfhdgbdadgecgcbchccaaddccefddcdgeafgccebfeafbefehfchhcaea";
  const NetBitStream packed = RoundTrip(StreamOf(text));
  EXPECT_EQ(packed.GetBitLength(), 271u);
  EXPECT_EQ(Hex(packed),
            "65330c31a03238c68c4930679b48c723a67712ec2ede40d3983fbc68d866599e8eb0");

  std::vector<uint8_t> mixed;
  for (int rep = 0; rep < 3; ++rep)
    for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<uint8_t>((i * i * 7 + 3 * i) % 256));
  const NetBitStream packedMixed = RoundTrip(StreamOf(mixed));
  EXPECT_EQ(packedMixed.GetBitLength(), 7392u);
  EXPECT_EQ(Hex(packedMixed).substr(0, 48), "00050451203e65f40723606c714b1b547080a331910c4540");
}

TEST(NetHuffmanCoder, PartialBytesKeepTheirLength) {
  // 20 bits: three bytes are coded, the pad count is 4.
  NetBitStream s;
  s.WriteU32(0xABCDE, 20);
  NetBitStream twenty;
  twenty.WriteU8(0xAB, 8);
  twenty.WriteU8(0xCD, 8);
  twenty.WriteU8(0xE, 4);
  const NetBitStream packed = RoundTrip(twenty);
  EXPECT_EQ(packed.GetBitLength(), 30u);
  EXPECT_EQ(Hex(packed), "ab669c10");
  EXPECT_EQ(HuffmanBits(packed).substr(27), "100");  // pad count 4

  RoundTrip(s);
  for (uint32_t bits = 1; bits <= 17; ++bits) {
    SCOPED_TRACE(bits);
    NetBitStream odd;
    odd.WriteU32(0x1A5A5u, bits);
    const NetBitStream p = RoundTrip(odd);
    const uint32_t pad = 7 - ((bits - 1) % 8);
    std::string padBits;
    for (int i = 2; i >= 0; --i) padBits.push_back((pad >> i) & 1 ? '1' : '0');
    EXPECT_EQ(HuffmanBits(p).substr(p.GetBitLength() - 3), padBits);
  }
}

TEST(NetHuffmanCoder, AdversarialRoundTrips) {
  RoundTrip(NetBitStream());
  RoundTrip(StreamOf(std::vector<uint8_t>(5000, 0x00)));
  RoundTrip(StreamOf(std::vector<uint8_t>(5000, 0xFF)));

  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  const NetBitStream packedAll = RoundTrip(StreamOf(all));
  // Every byte is new: 8 raw bits each plus the growing escape code.
  EXPECT_EQ(packedAll.GetBitLength(), 4091u);
  for (int i = 255; i >= 0; --i) all.push_back(static_cast<uint8_t>(i));
  for (int r = 0; r < 20; ++r)
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>((i * 97 + r) & 255));
  RoundTrip(StreamOf(all));

  // Skewed and alternating distributions exercise many exchanges.
  std::vector<uint8_t> skewed;
  for (int i = 0; i < 20000; ++i) skewed.push_back(static_cast<uint8_t>(__builtin_ctz(i + 1)));
  RoundTrip(StreamOf(skewed));
  std::vector<uint8_t> fib;
  uint32_t a = 1, b = 1;
  for (int sym = 0; sym < 20; ++sym) {
    for (uint32_t k = 0; k < a && fib.size() < 30000; ++k) fib.push_back(static_cast<uint8_t>(sym));
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  RoundTrip(StreamOf(fib));

  std::mt19937 rng(77);
  for (int trial = 0; trial < 40; ++trial) {
    const uint32_t length = rng() % 3000;
    const uint32_t alphabet = 1 + rng() % 256;
    std::vector<uint8_t> data(length);
    for (auto& d : data) d = static_cast<uint8_t>(rng() % alphabet);
    NetBitStream s = StreamOf(data);
    s.WriteU8(static_cast<uint8_t>(rng()), rng() % 8);  // ragged end
    RoundTrip(s);
  }
}

TEST(NetHuffmanCoder, LongMessage) {
  std::mt19937 rng(5);
  std::geometric_distribution<int> dist(0.05);
  std::vector<uint8_t> data(1 << 18);
  for (auto& d : data) d = static_cast<uint8_t>(dist(rng));
  const NetBitStream packed = RoundTrip(StreamOf(data));
  // About 5.8 bits of entropy per byte: the code must come close to that.
  EXPECT_LT(packed.GetBitLength(), data.size() * 6);
}

TEST(NetHuffmanCoder, BrokenInputFailsCleanly) {
  // Shorter than the pad count.
  EXPECT_EQ(NetBitStream().Decompress(), nullptr);
  EXPECT_EQ(FromBits("0").Decompress(), nullptr);
  EXPECT_EQ(FromBits("00").Decompress(), nullptr);
  ASSERT_NE(FromBits("000").Decompress(), nullptr);
  EXPECT_EQ(FromBits("000").Decompress()->GetBitLength(), 0u);
  // No bytes but a pad count: would leave a negative length.
  EXPECT_EQ(FromBits("101").Decompress(), nullptr);
  EXPECT_EQ(FromBits("111").Decompress(), nullptr);
  // A raw byte cut off.
  EXPECT_EQ(FromBits("0110" "000").Decompress(), nullptr);
  // After "a", the code stops inside a symbol: the escape needs 8 raw bits after "0".
  EXPECT_EQ(FromBits("01100001" "0" "0110" "000").Decompress(), nullptr);

  // Every truncation of a valid message either fails or decodes; never reads past the end.
  const NetBitStream good = *StreamOf(std::string("the quick brown fox jumps over the lazy dog"))
                                 .Compress();
  for (uint32_t cut = 0; cut < good.GetBitLength(); ++cut) {
    NetBitStream part(good.GetBlocks(), cut);
    auto out = part.Decompress();
    if (out) {
      EXPECT_LE(out->GetBitLength(), 8u * 44u);
    }
  }

  // Garbage: random bits of every length up to a few hundred.
  std::mt19937 rng(99);
  int decoded = 0;
  for (uint32_t length = 0; length < 400; ++length) {
    NetBitStream junk;
    for (uint32_t i = 0; i < length; ++i) junk.WriteBit((rng() & 1) != 0);
    auto out = junk.Decompress();
    if (out) {
      ++decoded;
      // Whatever decodes is a message like any other.
      auto back = out->Compress()->Decompress();
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(HuffmanBits(*back), HuffmanBits(*out)) << length;
    }
  }
  EXPECT_GT(decoded, 0);
}

TEST(NetHuffmanCoder, SharedInstance) {
  EXPECT_EQ(NetHuffmanCoder::Instance(), nullptr);
  NetHuffmanCoder::CreateInstance();
  NetHuffmanCoder* coder = NetHuffmanCoder::Instance();
  ASSERT_NE(coder, nullptr);
  NetHuffmanCoder::CreateInstance();  // once only
  EXPECT_EQ(NetHuffmanCoder::Instance(), coder);
  // Nothing of one message's tree carries into the next.
  const NetBitStream packed = RoundTrip(StreamOf(std::string("abc")));
  EXPECT_EQ(Hex(packed), "61310c60");
  RoundTrip(StreamOf(std::string("zzzzzzzz")));
  EXPECT_EQ(Hex(*coder->Compress(StreamOf(std::string("abc")))), "61310c60");
  NetHuffmanCoder::DestroyInstance();
  EXPECT_EQ(NetHuffmanCoder::Instance(), nullptr);
  EXPECT_EQ(Hex(*StreamOf(std::string("abc")).Compress()), "61310c60");
}
