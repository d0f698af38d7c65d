// The one sequence every entry point runs, and the conversion of each Java
// type on its way in and out.
//
//   1. borrow and convert the arguments, in Java order;
//   2. call the one C function;
//   3. give back what was borrowed, in the order it was borrowed;
//   4. convert the result.
//
// When a borrow fails (GetStringUTFChars gives NULL with an OutOfMemoryError
// pending, or the char buffer cannot be allocated), nothing more is
// borrowed, what was borrowed is given back, no C function is called, and
// the zero value of the result type is returned; the pending exception is
// left for Java.
#ifndef BRIDGE_HPP
#define BRIDGE_HPP

#include <jni.h>

#include <cstdlib>
#include <tuple>
#include <type_traits>

#include "bridge_conversions.h"
#include "repository_support.h"

namespace bridge {

// One Java argument on its way to C.  The constructor borrows (unless an
// earlier argument failed), c() is the C value, give_back() returns it.
// Giving back is explicit: destructors would run in reverse order.
template <class Java>
struct Argument;

template <>
struct Argument<jint> {
  jint value;
  Argument(JNIEnv*, jint v, bool&) : value(v) {}
  int c() const { return value; }
  void give_back(JNIEnv*) const {}
};

template <>
struct Argument<jboolean> {
  unsigned char value;
  Argument(JNIEnv*, jboolean v, bool&) : value(static_cast<unsigned char>(v & 0xFF)) {}
  unsigned char c() const { return value; }
  void give_back(JNIEnv*) const {}
};

template <>
struct Argument<jdouble> {
  jdouble value;
  Argument(JNIEnv*, jdouble v, bool&) : value(v) {}
  double c() const { return value; }
  void give_back(JNIEnv*) const {}
};

// A null Java String reaches C as NULL, with nothing borrowed.
template <>
struct Argument<jstring> {
  jstring string;
  const char* text = nullptr;
  Argument(JNIEnv* env, jstring s, bool& failed) : string(s) {
    if (failed || s == nullptr) return;
    text = env->GetStringUTFChars(s, nullptr);
    failed = (text == nullptr);
  }
  const char* c() const { return text; }
  void give_back(JNIEnv* env) const {
    if (text != nullptr) env->ReleaseStringUTFChars(string, text);
  }
};

// A char crosses as a UTF-8 buffer of the bridge's own heap.
template <>
struct Argument<jchar> {
  char* text = nullptr;
  Argument(JNIEnv*, jchar unit, bool& failed) {
    if (failed) return;
    text = charToUTF8(unit);
    failed = (text == nullptr);
  }
  const char* c() const { return text; }
  void give_back(JNIEnv*) const { std::free(text); }
};

// A C result on its way back to Java.
inline jint to_java(JNIEnv*, int r, jint*) { return r; }
inline jboolean to_java(JNIEnv*, unsigned char r, jboolean*) { return r; }
inline jdouble to_java(JNIEnv*, double r, jdouble*) { return r; }

// NULL is a null String; any other text is copied, then released once,
// whatever NewStringUTF gave.
inline jstring to_java(JNIEnv* env, char* text, jstring*) {
  if (text == nullptr) return nullptr;
  jstring string = env->NewStringUTF(text);
  destructString(text);
  return string;
}

// NULL is the char 0; otherwise the first UTF-16 unit of the text.
inline jchar to_java(JNIEnv*, char* text, jchar*) {
  if (text == nullptr) return 0;
  const jchar unit = firstUnitOfUTF8(text);
  destructString(text);
  return unit;
}

// Runs the sequence.  `resolve()` gives the C function to call, or null for
// none; it is asked only after the arguments are borrowed.
template <class JavaResult, class Resolve, class... Java>
inline JavaResult run(JNIEnv* env, Resolve resolve, Java... java) {
  bool failed = false;
  // Braced initialisation runs the borrows left to right.
  std::tuple<Argument<Java>...> args{Argument<Java>(env, java, failed)...};
  const auto function = failed ? nullptr : resolve();
  const auto give_back = [env, &args] {
    std::apply([env](const auto&... a) { (a.give_back(env), ...); }, args);
  };
  if (function == nullptr) {
    give_back();
    return JavaResult();
  }
  const auto call = [function](const auto&... a) { return function(a.c()...); };
  if constexpr (std::is_void_v<JavaResult>) {
    std::apply(call, args);
    give_back();
  } else {
    auto result = std::apply(call, args);
    give_back();
    return to_java(env, result, static_cast<JavaResult*>(nullptr));
  }
}

}  // namespace bridge

#endif
