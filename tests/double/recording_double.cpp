// The recording double of the model interface library: all its functions,
// expanded from the class description, and the one log that the support
// and text conversion doubles and the tests' fakes share.
#include "recording_double.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "double_hooks.hpp"
#include "model_interface.h"

namespace recording {
namespace {

// The initial values are the unscripted answers. text_results keeps every pointer handed out in
// order, while outstanding holds just those not yet released.
struct State {
  std::vector<Event> events;
  int int_result = 0;
  unsigned char flag_result = 0;
  double real_result = 0;
  std::optional<std::string> text_result;
  std::vector<const void*> text_results;
  std::set<const void*> outstanding;
  std::optional<int> size_query;
};

// Guards state and is not recursive: a function that holds it must not call another that locks it.
std::mutex mutex;
State state;

// The caller must hold the mutex.
void free_outstanding() {
  for (const void* text : state.outstanding) std::free(const_cast<void*>(text));
  state.outstanding.clear();
}

char* next_text_result() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!state.text_result) return nullptr;
  // The extra byte is for the final NUL: a text of 5 bytes takes 6. malloc is used because the
  // release goes through free.
  char* text = static_cast<char*>(std::malloc(state.text_result->size() + 1));
  if (text == nullptr) std::abort();
  std::memcpy(text, state.text_result->c_str(), state.text_result->size() + 1);
  state.text_results.push_back(text);
  state.outstanding.insert(text);
  return text;
}

Value value_of(int v) {
  Value value;
  value.integer = v;
  return value;
}

Value value_of(unsigned char v) {
  Value value;
  value.kind = Value::Flag;
  value.flag = v;
  return value;
}

Value value_of(double v) {
  Value value;
  value.kind = Value::Real;
  value.real = v;
  return value;
}

// The bytes are copied at the time of the call, so the event stays readable after the caller frees
// or changes its buffer.
Value value_of(const char* text) {
  Value value;
  value.kind = Value::Text;
  value.pointer = text;
  if (text != nullptr) value.bytes = text;
  return value;
}

// The C type of each argument picks the value_of overload and with it the kind in the log:
// unsigned char gives a Flag, int an Int. No lock is taken here, as note takes it.
template <class... Args>
void record_call(const char* function, Args... args) {
  note(Event{function, {value_of(args)...}});
}

// Has no general definition, so a result type without a specialisation below does not build.
template <class Result>
Result scripted();

// Lets the generated functions return scripted<void>() in the same form as the others.
template <>
void scripted<void>() {}

template <>
int scripted<int>() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.int_result;
}

template <>
unsigned char scripted<unsigned char>() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.flag_result;
}

template <>
double scripted<double>() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.real_result;
}

// Takes no lock, unlike its neighbours, because next_text_result locks the mutex itself and a
// second lock would deadlock.
template <>
char* scripted<char*>() {
  return next_text_result();
}

}  // namespace

// The texts are freed first, as replacing the state drops the record of their pointers. Pointers
// from earlier text results are invalid afterwards.
void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  free_outstanding();
  state = State();
}

// Returns a copy, which later calls and resets do not change.
std::vector<Event> events() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.events;
}

void note(Event event) {
  std::lock_guard<std::mutex> lock(mutex);
  state.events.push_back(std::move(event));
}

void script_int(int value) {
  std::lock_guard<std::mutex> lock(mutex);
  state.int_result = value;
}

void script_flag(unsigned char value) {
  std::lock_guard<std::mutex> lock(mutex);
  state.flag_result = value;
}

void script_real(double value) {
  std::lock_guard<std::mutex> lock(mutex);
  state.real_result = value;
}

void script_text(const char* text) {
  std::lock_guard<std::mutex> lock(mutex);
  if (text == nullptr)
    state.text_result.reset();
  else
    state.text_result = text;
}

std::vector<const void*> text_results() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.text_results;
}

void script_size_query(int bytes) {
  std::lock_guard<std::mutex> lock(mutex);
  state.size_query = bytes;
}

namespace hooks {

// Leaves bytes untouched when nothing is scripted. The script is not used up, so it answers again
// until reset.
bool scripted_size_query(int& bytes) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!state.size_query) return false;
  bytes = *state.size_query;
  return true;
}

// Only drops the pointer from the set; on true the caller takes over the memory and must free it.
// A second call for the same pointer gives false, unless a new text result has reused the address.
bool take_text_result(const void* text) {
  std::lock_guard<std::mutex> lock(mutex);
  return state.outstanding.erase(text) == 1;
}

}  // namespace hooks
}  // namespace recording

// ---- the 1,082 functions of the model interface library ----

#define DOUBLE_ENTRY(J, R, method, method_jni, cfn, ...)             \
  MD_C_RESULT_##R cfn(MD_LIST(MD_C_PARAM, __VA_ARGS__)) {             \
    recording::record_call(#cfn, MD_LIST(MD_NAME, __VA_ARGS__));      \
    return recording::scripted<MD_C_RESULT_##R>();                    \
  }

// Every collection function returns int, so all of them answer with the value given to script_int.
#define DOUBLE_COLLECTION_FUNCTION(cparams, cfn, code)                \
  int cfn(MD_LIST(MD_C_PARAM, MD_UNPACK cparams)) {                   \
    recording::record_call(#cfn, MD_LIST(MD_NAME, MD_UNPACK cparams)); \
    return recording::scripted<int>();                                \
  }
// One collection method expands into a family of C functions, whose names are built from prefix
// and suffix.
#define DOUBLE_COLLECTION_METHOD(J, method, method_jni, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(DOUBLE_COLLECTION_FUNCTION, prefix, suffix, cparams)

extern "C" {
MODEL_ALL_ENTRIES(DOUBLE_ENTRY)
MODEL_COLLECTION_METHODS(DOUBLE_COLLECTION_METHOD)
}
