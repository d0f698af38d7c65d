// The text conversion library: UTF-16 to UTF-8 and back, bounded by the
// counts given, whatever the input holds.
#include "text_conversion.h"

namespace {

constexpr uint16_t kReplacement = 0xFFFD;

bool is_high_surrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of one code point; U+0000 takes the two-byte form C0 80 so that a
// NUL-terminated text never ends early (as in Java's modified UTF-8).
int encoded_length(uint32_t cp) {
  if (cp == 0) return 2;
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

char* encode(char* out, uint32_t cp) {
  switch (encoded_length(cp)) {
    case 1:
      *out++ = static_cast<char>(cp);
      break;
    case 2:
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      break;
    case 3:
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      break;
    default:
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      break;
  }
  return out;
}

}  // namespace

extern "C" int UTF16toUTF8(char* destination, const uint16_t* source, int count) {
  if (source == nullptr || count <= 0) return 0;
  int length = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t cp = source[i];
    // A pair becomes one code point; a lone half keeps its own value.
    if (is_high_surrogate(source[i]) && i + 1 < count && is_low_surrogate(source[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (source[i + 1] - 0xDC00u);
      ++i;
    }
    if (destination != nullptr) encode(destination + length, cp);
    length += encoded_length(cp);
  }
  return length;
}

extern "C" int UTF8toUTF16(uint16_t* destination, const char* source, int count) {
  if (destination == nullptr || source == nullptr || count <= 0) return 0;
  const auto* in = reinterpret_cast<const unsigned char*>(source);
  int units = 0;
  int i = 0;
  while (i < count) {
    const unsigned char lead = in[i];
    int extra;
    uint32_t cp;
    if (lead < 0x80) {
      extra = 0;
      cp = lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      extra = -1;  // a continuation byte or an invalid lead
      cp = 0;
    }
    bool complete = extra >= 0 && i + extra < count;
    for (int k = 1; complete && k <= extra; ++k) {
      if (!is_continuation(in[i + k])) complete = false;
      cp = (cp << 6) | (in[i + k] & 0x3F);
    }
    if (!complete || cp > 0x10FFFF) {
      destination[units++] = kReplacement;  // one replacement per bad byte
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      destination[units++] = static_cast<uint16_t>(0xD800 + (cp >> 10));
      destination[units++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      destination[units++] = static_cast<uint16_t>(cp);
    }
  }
  return units;
}
