// The recording double of the text conversion library: the real conversion
// (compiled in under the real_ names), every call noted in the shared log.
#include <string>

#include "double_hooks.hpp"
#include "recording_double.hpp"
#include "text_conversion.h"

// Declared here because the real conversions are compiled under these changed names, leaving the
// plain names free for the recording versions.
extern "C" int real_UTF16toUTF8(char* destination, const uint16_t* source, int count);
extern "C" int real_UTF8toUTF16(uint16_t* destination, const char* source, int count);

namespace {

recording::Value integer(int v) {
  recording::Value value;
  value.integer = v;
  return value;
}

recording::Value text(const void* pointer, std::string bytes = {}) {
  recording::Value value;
  value.kind = recording::Value::Text;
  value.pointer = pointer;
  value.bytes = std::move(bytes);
  return value;
}

}  // namespace

extern "C" int UTF16toUTF8(char* destination, const uint16_t* source, int count) {
  int answer = 0;
  // The script is consulted only for a null destination. With 7 scripted, a size query answers 7
  // without converting, while a call with a buffer still converts.
  if (destination != nullptr || !recording::hooks::scripted_size_query(answer))
    answer = real_UTF16toUTF8(destination, source, count);
  // A unit lies between 0 and 65535, so -1 cannot be mistaken for one.
  const int first = (source != nullptr && count > 0) ? source[0] : -1;
  recording::note({"UTF16toUTF8", {text(destination), integer(first), integer(count), integer(answer)}});
  return answer;
}

extern "C" int UTF8toUTF16(uint16_t* destination, const char* source, int count) {
  const int answer = real_UTF8toUTF16(destination, source, count);
  std::string bytes;
  // Copies exactly count bytes, so NULs inside are kept and the source needs no terminator.
  if (source != nullptr && count > 0) bytes.assign(source, static_cast<size_t>(count));
  recording::note({"UTF8toUTF16", {text(destination), text(source, bytes), integer(count), integer(answer)}});
  return answer;
}
