#include "xmi_text.hpp"

#include <cstdint>

#include "xml_chars.hpp"

namespace xmi {

namespace {

// The XML characters and UTF-8 as the scanner knows them.
using xml::chars::appendUtf8;
using xml::chars::isChar;

// Decodes one sequence at s[i] (overlong two-byte U+0000 included); false
// on bytes that are no UTF-8.
bool decode(std::string_view s, size_t& i, uint32_t& c) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b = byte(i);
  int extra;
  if (b < 0x80) { c = b; ++i; return true; }
  if (b >= 0xC0 && b < 0xE0) { c = b & 0x1F; extra = 1; }
  else if (b >= 0xE0 && b < 0xF0) { c = b & 0x0F; extra = 2; }
  else if (b >= 0xF0 && b < 0xF5) { c = b & 0x07; extra = 3; }
  else return false;
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    uint8_t t = byte(i + k);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  // Overlong forms other than C0 80 are not text any writer of ours makes.
  if ((extra == 1 && c < 0x80 && c != 0) || (extra == 2 && c < 0x800) ||
      (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
    return false;
  i += extra + 1;
  return true;
}

}  // namespace

bool appendEscaped(std::string& out, std::string_view s) {
  // Most of a text needs no escape: its runs of such characters are
  // appended whole.
  auto plain = [](uint8_t b) {
    return b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>' && b != '\'' && b != '"';
  };
  size_t i = 0;
  while (i < s.size()) {
    size_t run = i;
    while (run < s.size() && plain(uint8_t(s[run]))) ++run;
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      continue;
    }
    uint8_t b = uint8_t(s[i]);
    if (b >= 0x20 && b < 0x80) {
      switch (b) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += char(b);
      }
      ++i;
      continue;
    }
    uint32_t c;
    if (!decode(s, i, c)) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate must be followed by the three bytes of a low one.
      uint32_t low;
      size_t j = i;
      if (j >= s.size() || !decode(s, j, low) || low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i = j;
    }
    if (!isChar(c)) return false;
    switch (c) {
      case 0x9: out += "&#9;"; break;
      case 0xA: out += "&#10;"; break;
      case 0xD: out += "&#13;"; break;
      default: appendUtf8(out, c);
    }
  }
  return true;
}

void appendRepositoryForm(std::string& out, std::string_view s) {
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t b = uint8_t(s[i]);
    if (b < 0xF0 || i + 3 >= s.size()) continue;
    // The parser hands over valid UTF-8: a four-byte sequence is complete.
    out.append(s.data() + start, i - start);
    uint32_t c = (uint32_t(b & 0x07) << 18) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 12) |
                 (uint32_t(uint8_t(s[i + 2]) & 0x3F) << 6) | (uint32_t(uint8_t(s[i + 3]) & 0x3F));
    c -= 0x10000;
    appendUtf8(out, 0xD800 + (c >> 10));
    appendUtf8(out, 0xDC00 + (c & 0x3FF));
    i += 3;
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

}  // namespace xmi
