// The characters as the XML scanner sees them: the classes of bytes its
// loops stop at, sixteen bytes at a time (SSE2) or one, UTF-8, XML 1.0's
// Char and Name ranges.  Shared by the scanner's two files only.
#ifndef XMI_XML_CHARS_HPP
#define XMI_XML_CHARS_HPP

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xml {
namespace chars {


// What each byte is to the scanner's loops: a run goes on over the bytes
// whose bit of its kind is clear (every byte from 0x80 stops a run, which
// then checks its UTF-8 and goes on).
enum : uint16_t {
  kNameStart = 1,     // A-Z a-z _ :
  kNameChar = 2,      // and - . 0-9
  kSpace = 4,         // space, tab, LF, CR
  kTextStop = 8,      // < & CR ] controls
  kAposStop = 16,     // ' < & tab LF CR controls
  kQuotStop = 32,     // " < & tab LF CR controls
  kCommentStop = 64,  // - controls
  kPIStop = 128,      // ? controls
  kCDataStop = 256,   // ] CR controls
};

struct Classes {
  uint16_t of[256] = {};
  Classes() {
    for (int c = 0; c < 256; ++c) {
      uint16_t k = 0;
      bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (alpha || c == '_' || c == ':') k |= kNameStart | kNameChar;
      if (c == '-' || c == '.' || (c >= '0' && c <= '9')) k |= kNameChar;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kSpace;
      bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
      bool high = c >= 0x80;
      if (control || high || c == '<' || c == '&' || c == '\r' || c == ']') k |= kTextStop;
      bool valueStop = control || high || c == '<' || c == '&' || c == '\t' || c == '\n' || c == '\r';
      if (valueStop || c == '\'') k |= kAposStop;
      if (valueStop || c == '"') k |= kQuotStop;
      if (control || high || c == '-') k |= kCommentStop;
      if (control || high || c == '?') k |= kPIStop;
      if (control || high || c == ']' || c == '\r') k |= kCDataStop;
      of[c] = k;
    }
  }
};
inline const Classes kClasses;

inline uint16_t classOf(char c) { return kClasses.of[uint8_t(c)]; }

// A valid sequence of n bytes.
inline uint32_t decode(const char* p, int n) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(p);
  if (n == 2) return uint32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
  if (n == 3) return uint32_t(s[0] & 0x0F) << 12 | uint32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
  return uint32_t(s[0] & 0x07) << 18 | uint32_t(s[1] & 0x3F) << 12 | uint32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
}

inline bool isChar(uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

inline bool isNameStart(uint32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool isNameChar(uint32_t c) {
  return isNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

inline void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Sixteen bytes at a time where sixteen are there: the bits of the bytes
// that stop a run.  A signed compare below 0x20 finds the controls and,
// with them, every byte from 0x80 (which the caller then checks as UTF-8).
inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i eq(__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }
inline unsigned bits(__m128i m) { return unsigned(_mm_movemask_epi8(m)); }

// < & CR ] and controls other than tab and LF
inline unsigned textStops(__m128i x) {
  __m128i control = _mm_andnot_si128(_mm_or_si128(eq(x, '\t'), eq(x, '\n')), _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)));
  return bits(_mm_or_si128(_mm_or_si128(eq(x, '<'), eq(x, '&')), _mm_or_si128(_mm_or_si128(eq(x, '\r'), eq(x, ']')), control)));
}

// < & and every control (tab, LF and CR are made spaces)
inline __m128i valueSpecials(__m128i x) {
  return _mm_or_si128(_mm_or_si128(eq(x, '<'), eq(x, '&')), _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)));
}

// and the quote
inline unsigned valueStops(__m128i x, char quote) { return bits(_mm_or_si128(eq(x, quote), valueSpecials(x))); }

// x in [lo, lo + n), unsigned, for each byte: moved so that the range
// starts at -128, one signed compare.
inline __m128i inRange(__m128i x, char lo, int n) {
  return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(char(-128 - lo))), _mm_set1_epi8(char(-128 + n)));
}

// the bytes that are no ASCII name character (: included)
inline unsigned nameStops(__m128i x) {
  __m128i letter = inRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 26);
  __m128i punct = _mm_andnot_si128(eq(x, '/'), inRange(x, '-', ':' - '-' + 1));  // - . / 0-9 :
  return bits(_mm_or_si128(_mm_or_si128(letter, punct), eq(x, '_'))) ^ 0xFFFF;
}

// Line feeds in [p, p+n), sixteen bytes at a time.
inline size_t countNewlines(const char* p, size_t n) {
  size_t count = 0, i = 0;
  while (i + 16 <= n) {
    __m128i sum = _mm_setzero_si128();
    size_t stop = std::min(n, i + 255 * 16);  // a byte of the sum holds 255 at most
    for (; i + 64 <= stop; i += 64) {
      __m128i a = _mm_add_epi8(eq(load(p + i), '\n'), eq(load(p + i + 16), '\n'));
      __m128i b = _mm_add_epi8(eq(load(p + i + 32), '\n'), eq(load(p + i + 48), '\n'));
      sum = _mm_sub_epi8(sum, _mm_add_epi8(a, b));
    }
    for (; i + 16 <= stop; i += 16) sum = _mm_sub_epi8(sum, eq(load(p + i), '\n'));
    __m128i total = _mm_sad_epu8(sum, _mm_setzero_si128());
    count += size_t(_mm_cvtsi128_si32(total)) + size_t(_mm_extract_epi16(total, 4));
  }
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// 1: p starts with `s`; -1: the bytes up to end are a proper start of it; 0: neither.
inline int startsWith(const char* p, const char* end, std::string_view s) {
  size_t n = std::min(size_t(end - p), s.size());
  if (std::memcmp(p, s.data(), n) != 0) return 0;
  return n == s.size() ? 1 : -1;
}

}  // namespace chars
}  // namespace xml

#endif
