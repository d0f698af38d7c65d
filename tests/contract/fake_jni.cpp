/*
 * Builds a JNI function table in which three string functions work and every other slot aborts.
 * The constructor fills the table and registers the object as the active environment; the static
 * callbacks get only a JNIEnv pointer and find the object again through self(). Strings made and
 * chars lent out belong to the Env, which frees unreleased chars when it is destroyed. Each
 * callback also adds an event to the shared recording log.
 */
#include "fake_jni.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "recording_double.hpp"

namespace fake {
namespace {

constexpr size_t kSlots = sizeof(JNINativeInterface_) / sizeof(void*);
// The table is filled by copying function pointers over it bytewise, which needs them to be as
// large as a data pointer.
static_assert(sizeof(void (*)()) == sizeof(void*));

// One instance per slot, so that each trap knows its own number.
template <size_t Slot>
void trap() {
  std::fprintf(stderr,
               "FATAL: the bridge called slot %zu of the JNI function table; only "
               "GetStringUTFChars, ReleaseStringUTFChars and NewStringUTF are allowed\n",
               Slot);
  std::abort();
}

template <size_t... Slot>
void fill_with_traps(JNINativeInterface_& table, std::index_sequence<Slot...>) {
  void (*const traps[])() = {&trap<Slot>...};
  std::memcpy(&table, traps, sizeof table);
}

recording::Value text(const void* pointer, const char* bytes = nullptr) {
  recording::Value value;
  value.kind = recording::Value::Text;
  value.pointer = pointer;
  if (bytes != nullptr) value.bytes = bytes;
  return value;
}

recording::Value integer(int v) {
  recording::Value value;
  value.integer = v;
  return value;
}

// The bridge keeps no state, so one environment at a time is enough.
Env* active = nullptr;

}  // namespace

// The traps go in first, since they overwrite the whole table and would wipe out the three working
// functions.
Env::Env() {
  fill_with_traps(table_, std::make_index_sequence<kSlots>());
  table_.GetStringUTFChars = &get_chars;
  table_.ReleaseStringUTFChars = &release_chars;
  table_.NewStringUTF = &new_string;
  env_.functions = &table_;
  active = this;
}

Env::~Env() {
  for (const char* chars : borrowed_) std::free(const_cast<char*>(chars));
  active = nullptr;
}

Env* Env::self(JNIEnv* env) {
  if (active == nullptr || env != &active->env_) {
    std::fprintf(stderr, "FATAL: a JNI function was called with a foreign environment\n");
    std::abort();
  }
  return active;
}

// Compares addresses only, so a jstring of other origin is never dereferenced.
const JavaString* Env::made(jstring s) const {
  for (const JavaString& m : made_)
    if (reinterpret_cast<jstring>(const_cast<JavaString*>(&m)) == s) return &m;
  return nullptr;
}

// Every borrow is a fresh copy, so that each has a pointer of its own.
const char* Env::get_chars(JNIEnv* env, jstring s, jboolean* is_copy) {
  Env* e = self(env);
  const JavaString* string = reinterpret_cast<const JavaString*>(s);
  char* chars = nullptr;
  // A borrow set to fail lends nothing, yet is still noted below, with a null pointer.
  if (!string->fail_borrow) {
    chars = strdup(string->utf.c_str());
    if (chars == nullptr) std::abort();
    e->borrowed_.insert(chars);
  }
  recording::note({"GetStringUTFChars", {text(s), text(chars, chars), integer(is_copy != nullptr)}});
  return chars;
}

// Chars that were not handed out are noted and left alone.
void Env::release_chars(JNIEnv* env, jstring s, const char* chars) {
  Env* e = self(env);
  const bool ours = e->borrowed_.erase(chars) == 1;
  // Noted before the free, because the log copies the bytes from chars.
  recording::note({"ReleaseStringUTFChars", {text(s), text(chars, ours ? chars : nullptr)}});
  if (ours) std::free(const_cast<char*>(chars));
}

jstring Env::new_string(JNIEnv* env, const char* bytes) {
  Env* e = self(env);
  recording::note({"NewStringUTF", {text(bytes, bytes)}});
  // Checked after the note, so a failed call shows in the log too.
  if (e->fail_new_string_ || bytes == nullptr) return nullptr;
  // A deque keeps its elements in place when it grows at the end, so jstrings handed out earlier
  // stay valid.
  e->made_.push_back(JavaString{bytes});
  return java(e->made_.back());
}

}  // namespace fake
