// The natives of com.orvo.probe.Probe: Java's window on the recording double
// behind libModel_java.  Each recorded call reaches Java as one line,
//
//   <name> <argument> <argument> ...
//
// with each argument written as
//
//   i:<decimal>          an int
//   f:<decimal>          a flag (unsigned 8 bits)
//   r:<16 hex digits>    a double, its raw IEEE bits
//   t:<hex>@<pointer>    a text: its bytes up to the NUL, and where it was
//   t:null               a NULL text
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "recording_double.hpp"

namespace {

void append_hex(std::string& out, const unsigned char* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
}

// Most significant digit first, all 2 * sizeof(value) digits.
template <class Unsigned>
void append_hex_number(std::string& out, Unsigned value) {
  static const char digits[] = "0123456789abcdef";
  for (int shift = 8 * sizeof value - 4; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

std::string describe(const recording::Value& value) {
  std::string out;
  switch (value.kind) {
    case recording::Value::Int:
      return "i:" + std::to_string(value.integer);
    case recording::Value::Flag:
      return "f:" + std::to_string(static_cast<unsigned>(value.flag));
    case recording::Value::Real: {
      std::uint64_t bits;
      std::memcpy(&bits, &value.real, sizeof bits);
      out = "r:";
      append_hex_number(out, bits);
      return out;
    }
    case recording::Value::Text:
      if (value.pointer == nullptr) return "t:null";
      out = "t:";
      append_hex(out, reinterpret_cast<const unsigned char*>(value.bytes.data()), value.bytes.size());
      out += '@';
      append_hex_number(out, reinterpret_cast<std::uintptr_t>(value.pointer));
      return out;
  }
  return "?";
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_orvo_probe_Probe_reset(JNIEnv*, jclass) { recording::reset(); }

JNIEXPORT void JNICALL Java_com_orvo_probe_Probe_scriptInt(JNIEnv*, jclass, jint value) {
  recording::script_int(value);
}

JNIEXPORT void JNICALL Java_com_orvo_probe_Probe_scriptFlag(JNIEnv*, jclass, jint value) {
  recording::script_flag(static_cast<unsigned char>(value & 0xFF));
}

JNIEXPORT void JNICALL Java_com_orvo_probe_Probe_scriptReal(JNIEnv*, jclass, jdouble value) {
  recording::script_real(value);
}

// The bytes as they are (no conversion), or NULL for a null array.
JNIEXPORT void JNICALL Java_com_orvo_probe_Probe_scriptText(JNIEnv* env, jclass, jbyteArray bytes) {
  if (bytes == nullptr) {
    recording::script_text(nullptr);
    return;
  }
  std::string text(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<jbyte*>(&text[0]));
  recording::script_text(text.c_str());
}

JNIEXPORT jlongArray JNICALL Java_com_orvo_probe_Probe_textResults(JNIEnv* env, jclass) {
  std::vector<jlong> pointers;
  for (const void* p : recording::text_results())
    pointers.push_back(static_cast<jlong>(reinterpret_cast<std::uintptr_t>(p)));
  jlongArray array = env->NewLongArray(static_cast<jsize>(pointers.size()));
  if (array == nullptr) return nullptr;
  env->SetLongArrayRegion(array, 0, static_cast<jsize>(pointers.size()), pointers.data());
  return array;
}

JNIEXPORT jobjectArray JNICALL Java_com_orvo_probe_Probe_recordedEvents(JNIEnv* env, jclass) {
  const std::vector<recording::Event> events = recording::events();
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr) return nullptr;
  jobjectArray lines = env->NewObjectArray(static_cast<jsize>(events.size()), string_class, nullptr);
  if (lines == nullptr) return nullptr;
  for (size_t i = 0; i < events.size(); ++i) {
    std::string line = events[i].what;
    for (const recording::Value& value : events[i].args) line += ' ' + describe(value);
    // Only ASCII here, so the modified UTF-8 of NewStringUTF is plain ASCII.
    jstring string = env->NewStringUTF(line.c_str());
    if (string == nullptr) return nullptr;
    env->SetObjectArrayElement(lines, static_cast<jsize>(i), string);
    env->DeleteLocalRef(string);
  }
  return lines;
}

}  // extern "C"
