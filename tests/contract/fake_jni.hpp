// A JNI environment with the three string functions the bridge may use.
// Each notes its step in the recording double's log; every other function
// of the table aborts the test run with the number of its slot.
//
//   GetStringUTFChars(string, chars or null, is-copy pointer given: 0/1)
//   ReleaseStringUTFChars(string, chars)
//   NewStringUTF(bytes)
//
// The strings and the chars are Text values: the strings with their pointer
// only, the chars with their bytes.
#ifndef FAKE_JNI_HPP
#define FAKE_JNI_HPP

#include <jni.h>

#include <deque>
#include <set>
#include <string>

namespace fake {

// A Java String as the bridge sees it: an opaque jstring.
struct JavaString {
  std::string utf;           // its modified UTF-8 form
  bool fail_borrow = false;  // GetStringUTFChars gives NULL (an OutOfMemoryError would be pending)
};

inline jstring java(JavaString& s) { return reinterpret_cast<jstring>(&s); }

class Env {
 public:
  Env();
  ~Env();
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  JNIEnv* jni() { return &env_; }
  void fail_new_string(bool fail) { fail_new_string_ = fail; }
  // The String that NewStringUTF made, or nullptr for any other jstring.
  const JavaString* made(jstring s) const;
  // Chars handed out by GetStringUTFChars and not released yet.
  size_t outstanding_borrows() const { return borrowed_.size(); }

 private:
  static Env* self(JNIEnv* env);
  static const char* get_chars(JNIEnv* env, jstring s, jboolean* is_copy);
  static void release_chars(JNIEnv* env, jstring s, const char* chars);
  static jstring new_string(JNIEnv* env, const char* bytes);

  JNINativeInterface_ table_;
  JNIEnv env_;
  bool fail_new_string_ = false;
  std::set<const char*> borrowed_;
  std::deque<JavaString> made_;
};

}  // namespace fake

#endif
