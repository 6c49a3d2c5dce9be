// Hash: the one hash of values that the engine keys its hash tables on
// (indexes, DISTINCT, IN lists): SipHash-1-3 under a key drawn at random
// once per process.
//
//   KeyedHash hash;
//   hash.AddText("V00000");  // the values of a key, one after the other
//   hash.AddWord(bits);
//   const std::uint64_t value = hash.Finish();
//   std::unordered_set<std::string_view, TextHasher> seen;
//
// Table files and SQL texts come from outside the application. With a hash
// fixed in advance, keys can be written so that they all share one hash,
// and a table of them costs time in the square of its rows; SipHash is a
// keyed pseudo-random function, so without its key (which never leaves the
// process) no input can be made to collide more than chance would. The
// values are the same for every caller within one process, never from one
// process to the next: nothing hashed here may be stored.
#ifndef VANTOREL_TABLES_HASH_H_
#define VANTOREL_TABLES_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelbd48f {

struct HashKey {
  std::uint64_t k0;
  std::uint64_t k1;
};
// A key from the system's random source.
HashKey RandomHashKey();
// The key of this process, drawn on first use.
inline const HashKey& TheHashKey() {
  static const HashKey key = RandomHashKey();
  return key;
}

// The hash of a sequence of values, each added whole. Inline: an index
// probe hashes its key on every lookup.
class KeyedHash {
 public:
  KeyedHash() {
    const HashKey& key = TheHashKey();
    v0_ = key.k0 ^ 0x736f6d6570736575ULL;
    v1_ = key.k1 ^ 0x646f72616e646f6dULL;
    v2_ = key.k0 ^ 0x6c7967656e657261ULL;
    v3_ = key.k1 ^ 0x7465646279746573ULL;
  }

  // One compression round per word: SipHash-1-3.
  void AddWord(std::uint64_t word) {
    v3_ ^= word;
    Round();
    v0_ ^= word;
  }
  // A text: its length (up to 254 in the top byte of the first word, else
  // 255 there and the length in a word of its own) with its first 7 bytes,
  // then the rest eight at a time, the last word padded with zeros. The
  // length makes every sequence of texts (the values of a key of several
  // columns) hash as itself alone; a short text costs one round.
  void AddText(std::string_view text) {
    const char* at = text.data();
    const std::size_t size = text.size();
    if (size < 8) {
      AddWord(static_cast<std::uint64_t>(size) << 56 | Partial(at, size));
      return;
    }
    if (size < 16) {
      // The same two words, each read in one load: the first 7 bytes, and
      // bytes 7 on as the top of the text's last 8 (a key of a lookup most
      // often has 8 to 15 bytes).
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      std::memcpy(&low, at, 8);
      std::memcpy(&high, at + size - 8, 8);
      AddWord(static_cast<std::uint64_t>(size) << 56 | (low & 0x00ffffffffffffffULL));
      AddWord(high >> (8 * (15 - size)));
      return;
    }
    const std::uint64_t length = size < 255 ? size : 255;
    AddWord(length << 56 | Partial(at, 7));
    if (size >= 255) AddWord(size);
    std::size_t left = size - 7;
    for (at += 7; left >= 8; left -= 8, at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, 8);
      AddWord(word);
    }
    if (left != 0) AddWord(Partial(at, left));
  }
  std::uint64_t Finish() {
    v2_ ^= 0xff;
    Round();
    Round();
    Round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  // The `count` bytes at `at` (fewer than 8) in the low bytes of a word,
  // without a call to memcpy of a variable length.
  static std::uint64_t Partial(const char* at, std::size_t count) {
    if (count >= 4) {
      std::uint32_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, at, 4);
      std::memcpy(&high, at + count - 4, 4);  // overlaps `low` with the same bytes
      return low | static_cast<std::uint64_t>(high) << (8 * (count - 4));
    }
    if (count == 0) return 0;
    const auto byte = [at](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    };
    return byte(0) | byte(count / 2) | byte(count - 1);
  }
  static std::uint64_t Rotated(std::uint64_t x, int bits) { return x << bits | x >> (64 - bits); }
  void Round() {
    v0_ += v1_;
    v1_ = Rotated(v1_, 13);
    v1_ ^= v0_;
    v0_ = Rotated(v0_, 32);
    v2_ += v3_;
    v3_ = Rotated(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = Rotated(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = Rotated(v1_, 17);
    v1_ ^= v2_;
    v2_ = Rotated(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
};

inline std::uint64_t HashText(std::string_view text) {
  KeyedHash hash;
  hash.AddText(text);
  return hash.Finish();
}

// The hash of a name as the engine matches names: ASCII letters in upper
// case.
inline std::uint64_t HashName(std::string_view name) {
  KeyedHash hash;
  hash.AddWord(name.size());
  std::uint64_t word = 0;
  std::size_t filled = 0;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * filled);
    if (++filled == 8) {
      hash.AddWord(word);
      word = 0;
      filled = 0;
    }
  }
  if (filled != 0) hash.AddWord(word);
  return hash.Finish();
}

// For std::unordered_set and std::unordered_map of texts.
struct TextHasher {
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(HashText(text));
  }
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_HASH_H_
