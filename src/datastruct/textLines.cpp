// The line breaks of a text as a bit per byte with a count per block: a
// line is found in constant time, whatever the order of the questions.
#include "datastruct/textLines.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A block of 512 bytes of text: its count takes an eighth of its bits.
constexpr std::size_t kWordsPerBlock = 8;

// The line breaks among up to 64 bytes, a bit each. The scan takes its
// text before every parse and must not slow it: sixteen bytes at a time
// where the processor compares them at once (every x86-64 one).
uint64_t BreaksOfWord(const char* from, std::size_t n) {
  uint64_t bits = 0;
#ifdef __SSE2__
  if (n == 64) {
    const __m128i lineBreak = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < 64; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      bits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineBreak)))} << i;
    }
    return bits;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) bits |= static_cast<uint64_t>(from[i] == '\n') << i;
  return bits;
}

}  // namespace

void TTextLines::Take(const char* text, std::size_t size) {
  const std::size_t words = (size + 63) / 64;
  breaks_.assign(words, 0);
  before_.assign(words / kWordsPerBlock + 1, 0);
  uint64_t counted = 0;
  for (std::size_t w = 0; w < words; ++w) {
    if (w % kWordsPerBlock == 0) before_[w / kWordsPerBlock] = counted;
    const uint64_t bits = BreaksOfWord(text + w * 64, std::min<std::size_t>(64, size - w * 64));
    breaks_[w] = bits;
    counted += static_cast<uint64_t>(std::popcount(bits));
  }
  // A place past the text counts every break.
  if (words % kWordsPerBlock == 0) before_[words / kWordsPerBlock] = counted;
}

void TTextLines::Free() {
  breaks_ = {};
  before_ = {};
}

uint64_t TTextLines::LineAt(std::size_t offset) const {
  const std::size_t word = std::min(offset / 64, breaks_.size());
  uint64_t line = 1 + (breaks_.empty() ? 0 : before_[word / kWordsPerBlock]);
  for (std::size_t w = word / kWordsPerBlock * kWordsPerBlock; w < word; ++w)
    line += static_cast<uint64_t>(std::popcount(breaks_[w]));
  if (word < breaks_.size()) {
    const uint64_t below = (uint64_t{1} << (offset % 64)) - 1;
    line += static_cast<uint64_t>(std::popcount(breaks_[word] & below));
  }
  return line;
}
