// The recording double of the repository support library.
#include <cstdlib>

#include "double_hooks.hpp"
#include "recording_double.hpp"
#include "repository_support.h"

extern "C" void destructString(char* text) {
  recording::Value value;
  value.kind = recording::Value::Text;
  value.pointer = text;
  const bool ours = recording::hooks::take_text_result(text);
  // Only a text the double handed out is known to be readable.
  if (ours) value.bytes = text;
  recording::note({"destructString", {value}});
  if (ours) std::free(text);
}
