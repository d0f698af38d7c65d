// The recording double of the model interface library and of the repository
// support library: every one of their functions records its call, with its
// arguments, in one log, and returns the result scripted for its type.
//
// The log is process-wide and guarded by a mutex; tests that use it run
// their calls from one thread.
#ifndef RECORDING_DOUBLE_HPP
#define RECORDING_DOUBLE_HPP

#include <string>
#include <vector>

namespace recording {

// One argument as the C function received it.
struct Value {
  enum Kind { Int, Flag, Text, Real } kind = Int;
  int integer = 0;           // Int
  unsigned char flag = 0;    // Flag
  double real = 0;           // Real (compare bit for bit with memcpy)
  const void* pointer = nullptr;  // Text: the pointer received (NULL for no text)
  std::string bytes;         // Text: the bytes up to the NUL, when not NULL
};

// One step: a C function of the double (`what` is its name, `args` its
// arguments), destructString (`what` is "destructString", one Text argument
// holding the pointer), or a step another test fake notes (its own name).
struct Event {
  std::string what;
  std::vector<Value> args;
};

void reset();                  // forget events and scripted results
std::vector<Event> events();   // everything since the last reset, in order
void note(Event event);        // add a step of a test fake to the same log

// The result every later call of that result type returns, until reset.
// Before any script: 0, 0, 0.0 and NULL.
void script_int(int value);
void script_flag(unsigned char value);
void script_real(double value);
// A text result is a fresh malloc'd copy of `text` on every call (or NULL
// for nullptr).  destructString frees only a text result still outstanding;
// any other pointer is noted and left alone, so that a wrong release shows
// in the log instead of corrupting the heap.  reset() frees what is left.
void script_text(const char* text);
// The pointers of the text results handed out since the last reset, in order.
std::vector<const void*> text_results();

// The text conversion double (libOrvoText) converts for real and notes
//   UTF16toUTF8(destination, first unit or -1, count, answer)
//   UTF8toUTF16(destination, source bytes, count, answer)
// with the destinations as Text values holding the pointer only.  With a
// script, a size query (null destination) answers `bytes` instead, until
// reset.
void script_size_query(int bytes);

}  // namespace recording

#endif
