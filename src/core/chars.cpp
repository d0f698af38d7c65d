// Java chars to and from the UTF-8 text of the model interface library.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bridge_conversions.h"
#include "text_conversion.h"

extern "C" char* charToUTF8(uint16_t unit) {
  const int length = UTF16toUTF8(nullptr, &unit, 1);
  if (length < 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (text == nullptr) return nullptr;
  UTF16toUTF8(text, &unit, 1);
  text[length] = '\0';
  return text;
}

extern "C" uint16_t firstUnitOfUTF8(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return 0;
  // UTF-8 never gives more UTF-16 units than it has bytes.  Short texts (the
  // usual case: one character) convert on the stack.
  uint16_t small[8];
  std::unique_ptr<uint16_t[]> large;
  uint16_t* units = small;
  if (length > sizeof small / sizeof small[0]) {
    large.reset(new (std::nothrow) uint16_t[length]);
    if (!large) return 0;
    units = large.get();
  }
  units[0] = 0;
  UTF8toUTF16(units, text, static_cast<int>(length));
  return units[0];
}
