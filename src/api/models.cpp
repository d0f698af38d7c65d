// libModel_api: the natives of com.orvo.mof.ModelNatives, the Java API's
// window on the model extents of the repository (the "Models" section of
// include/repository_extensions.h).
//
// As for the other extensions (companion.cpp), each function is looked up
// at run time; a native whose function the library does not give raises
// UnsupportedOperationException naming it, so the API loads and works on
// metamodels behind any model interface library.
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lookup.hpp"
#include "repository_extensions.h"

namespace {

// The model functions, each null when the library gives none.
struct ModelFunctions {
#define MODEL_FUNCTIONS(X)                                                                              \
  X(instantiate) X(extentPackages) X(classNamed) X(featureNamed) X(featureOf) X(featureElement)         \
  X(featureKind) X(featureFlags) X(featureLower) X(featureUpper) X(create) X(createWith) X(classOf)     \
  X(extentOf) X(containerOf) X(allOfClass) X(findByValue) X(isSet) X(getInt) X(getLong) X(getDouble)    \
  X(getText) X(getObject) X(setInt) X(setLong) X(setDouble) X(setText) X(setObject) X(unset) X(values)  \
  X(size) X(textAt) X(addObject) X(addText) X(removeObject) X(removeText) X(collectionItems) X(link)    \
  X(unlink) X(verifyModel) X(readModel) X(writeModel) X(readModelEmf) X(writeModelEmf) X(lastWarnings)      \
  X(release)
#define MODEL_SLOT(name) decltype(&ModelRepository_##name) name = nullptr;
  MODEL_FUNCTIONS(MODEL_SLOT)
#undef MODEL_SLOT
  std::vector<const char*> present;

  ModelFunctions() {
#define MODEL_FIND(name)                                                                                 \
  name = reinterpret_cast<decltype(name)>(model_api::findExtension("ModelRepository_" #name));          \
  if (name) present.push_back("ModelRepository_" #name);
    MODEL_FUNCTIONS(MODEL_FIND)
#undef MODEL_FIND
  }
};

const ModelFunctions& functions() {
  static const ModelFunctions found;
  return found;
}

void throwMissing(JNIEnv* env, const char* name) {
  std::string text = std::string("this model interface library gives no ") + name + ": it holds no models";
  jclass c = env->FindClass("java/lang/UnsupportedOperationException");
  if (c) env->ThrowNew(c, text.c_str());
}

// The function `f` of the library, or a return of `result` with the
// exception pending.
#define NEED(f, result)              \
  const auto f = functions().f;      \
  if (!f) return throwMissing(env, "ModelRepository_" #f), result

// A Java text as the repository takes it (modified UTF-8), released when it goes.
class Chars {
 public:
  Chars(JNIEnv* env, jstring s) : env_(env), s_(s), chars_(s ? env->GetStringUTFChars(s, nullptr) : nullptr) {}
  ~Chars() {
    if (chars_) env_->ReleaseStringUTFChars(s_, chars_);
  }
  Chars(const Chars&) = delete;
  Chars& operator=(const Chars&) = delete;
  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring s_;
  const char* chars_;
};

// A text the repository made for the caller: as a String, released.
jstring taken(JNIEnv* env, char* text) {
  if (!text) return nullptr;
  jstring s = model_api::utf8String(env, text);
  // Released as the library says, by the support library's destructString
  // beside it; its malloc'd texts are free'd where none is found.
  static const auto destruct = reinterpret_cast<void (*)(char*)>(model_api::findExtension("destructString"));
  if (destruct) destruct(text);
  else std::free(text);
  return s;
}

jintArray intArray(JNIEnv* env, const std::vector<int>& items) {
  jintArray out = env->NewIntArray(jsize(items.size()));
  if (out && !items.empty()) env->SetIntArrayRegion(out, 0, jsize(items.size()), items.data());
  return out;
}

// The handles of a collection, read in one call (two when it outgrows the
// first guess); empty when refused.
std::vector<int> itemsOf(int collection) {
  const auto items = functions().collectionItems;
  std::vector<int> out(16);
  for (;;) {
    int n = items(collection, out.data(), int(out.size()));
    if (n < 0) return {};
    if (size_t(n) <= out.size()) {
      out.resize(size_t(n));
      return out;
    }
    out.resize(size_t(n));
  }
}

// A result set as handles, released; null when the call was refused.
jintArray resultSet(JNIEnv* env, int set) {
  if (set == 0) return nullptr;
  NEED(collectionItems, nullptr);
  std::vector<int> items = itemsOf(set);
  if (const auto release = functions().release) release(set);
  return intArray(env, items);
}

}  // namespace

extern "C" {

// The names of the model functions the library gives.
JNIEXPORT jobjectArray JNICALL Java_com_orvo_mof_ModelNatives_present(JNIEnv* env, jclass) {
  const auto& names = functions().present;
  jclass string = env->FindClass("java/lang/String");
  if (!string) return nullptr;
  jobjectArray out = env->NewObjectArray(jsize(names.size()), string, nullptr);
  for (size_t i = 0; out && i < names.size(); ++i) {
    jstring s = env->NewStringUTF(names[i]);
    if (!s) return nullptr;
    env->SetObjectArrayElement(out, jsize(i), s);
    env->DeleteLocalRef(s);
  }
  return out;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_instantiate(JNIEnv* env, jclass, jintArray packages) {
  NEED(instantiate, 0);
  std::vector<int> p(static_cast<size_t>(env->GetArrayLength(packages)));
  if (!p.empty()) env->GetIntArrayRegion(packages, 0, jsize(p.size()), p.data());
  return instantiate(p.data(), int(p.size()));
}

JNIEXPORT jintArray JNICALL Java_com_orvo_mof_ModelNatives_extentPackages(JNIEnv* env, jclass, jint extent) {
  NEED(extentPackages, nullptr);
  std::vector<int> out(16);
  for (;;) {
    int n = extentPackages(extent, out.data(), int(out.size()));
    if (n < 0) return nullptr;
    bool fits = size_t(n) <= out.size();
    out.resize(size_t(n));
    if (fits) return intArray(env, out);
  }
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_classNamed(JNIEnv* env, jclass, jint extent, jstring name) {
  NEED(classNamed, 0);
  Chars n(env, name);
  return n.get() ? classNamed(extent, n.get()) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_featureNamed(JNIEnv* env, jclass, jint extent, jint cls,
                                                                    jstring name) {
  NEED(featureNamed, -1);
  Chars n(env, name);
  return n.get() ? featureNamed(extent, cls, n.get()) : -1;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_featureOf(JNIEnv* env, jclass, jint extent, jint cls,
                                                                 jint element) {
  NEED(featureOf, -1);
  return featureOf(extent, cls, element);
}

// {element, kind, flags, lower, upper} of a feature in one crossing.
JNIEXPORT jintArray JNICALL Java_com_orvo_mof_ModelNatives_featureInfo(JNIEnv* env, jclass, jint extent,
                                                                        jint feature) {
  NEED(featureElement, nullptr);
  NEED(featureKind, nullptr);
  NEED(featureFlags, nullptr);
  NEED(featureLower, nullptr);
  NEED(featureUpper, nullptr);
  return intArray(env, {featureElement(extent, feature), featureKind(extent, feature), featureFlags(extent, feature),
                        featureLower(extent, feature), featureUpper(extent, feature)});
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_create(JNIEnv* env, jclass, jint extent, jint cls) {
  NEED(create, 0);
  return create(extent, cls);
}

// The texts come as one array of bytes, each text in the repository's
// modified UTF-8 and ended by a NUL, so that a creation crosses once
// however many values it has (a String each would cost calls per value).
// One creation's values: `count` feature numbers and `length` bytes of
// texts, each ended by 0. Copied onto the stack when they fit (the usual
// object of a few values), so that a creation allocates nothing here.
JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_createWith(JNIEnv* env, jclass, jint extent, jint cls,
                                                                  jintArray features, jint count, jbyteArray texts,
                                                                  jint length) {
  NEED(createWith, 0);
  constexpr size_t kValues = 32, kBytes = 2048;
  if (count < 0 || length < 0) {
    jclass c = env->FindClass("java/lang/IndexOutOfBoundsException");
    if (c) env->ThrowNew(c, "createWith: a negative count of values or bytes");
    return 0;
  }
  const size_t n = size_t(count), bytes = size_t(length);
  int fixedFeatures[kValues];
  const char* fixedTexts[kValues];
  char fixedHeld[kBytes];
  std::vector<int> moreFeatures;
  std::vector<const char*> moreTexts;
  std::vector<char> moreHeld;
  int* f = fixedFeatures;
  const char** t = fixedTexts;
  char* held = fixedHeld;
  if (n > kValues) {
    moreFeatures.resize(n);
    moreTexts.resize(n);
    f = moreFeatures.data();
    t = moreTexts.data();
  }
  if (bytes + 1 > kBytes) {
    moreHeld.resize(bytes + 1);
    held = moreHeld.data();
  }
  // Beyond an array's end, a region raises ArrayIndexOutOfBoundsException: left pending.
  if (n) env->GetIntArrayRegion(features, 0, count, f);
  if (bytes && !env->ExceptionCheck()) env->GetByteArrayRegion(texts, 0, length, reinterpret_cast<jbyte*>(held));
  if (env->ExceptionCheck()) return 0;
  held[bytes] = '\0';
  size_t at = 0, i = 0;
  for (; i < n && at < bytes; ++i) {
    t[i] = held + at;
    at += std::strlen(held + at) + 1;
  }
  for (; i < n; ++i) t[i] = "";  // fewer texts than features: the library refuses their values
  return createWith(extent, cls, count, f, t);
}

#define MODEL_OBJECT_QUERY(name)                                                                        \
  JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_##name(JNIEnv* env, jclass, jint object) {      \
    NEED(name, 0);                                                                                      \
    return name(object);                                                                                \
  }
MODEL_OBJECT_QUERY(classOf)
MODEL_OBJECT_QUERY(extentOf)
MODEL_OBJECT_QUERY(containerOf)
#undef MODEL_OBJECT_QUERY

JNIEXPORT jintArray JNICALL Java_com_orvo_mof_ModelNatives_allOfClass(JNIEnv* env, jclass, jint extent, jint cls,
                                                                       jboolean subclasses) {
  NEED(allOfClass, nullptr);
  return resultSet(env, allOfClass(extent, cls, subclasses ? 1 : 0));
}

JNIEXPORT jintArray JNICALL Java_com_orvo_mof_ModelNatives_findByValue(JNIEnv* env, jclass, jint extent, jint cls,
                                                                        jint feature, jstring text) {
  NEED(findByValue, nullptr);
  Chars t(env, text);
  return t.get() ? resultSet(env, findByValue(extent, cls, feature, t.get())) : nullptr;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_isSet(JNIEnv* env, jclass, jint o, jint f) {
  NEED(isSet, 0);
  return isSet(o, f);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_getInt(JNIEnv* env, jclass, jint o, jint f) {
  NEED(getInt, 0);
  return getInt(o, f);
}

JNIEXPORT jlong JNICALL Java_com_orvo_mof_ModelNatives_getLong(JNIEnv* env, jclass, jint o, jint f) {
  NEED(getLong, 0);
  return getLong(o, f);
}

JNIEXPORT jdouble JNICALL Java_com_orvo_mof_ModelNatives_getDouble(JNIEnv* env, jclass, jint o, jint f) {
  NEED(getDouble, 0);
  return getDouble(o, f);
}

JNIEXPORT jstring JNICALL Java_com_orvo_mof_ModelNatives_getText(JNIEnv* env, jclass, jint o, jint f) {
  NEED(getText, nullptr);
  return taken(env, getText(o, f));
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_getObject(JNIEnv* env, jclass, jint o, jint f) {
  NEED(getObject, 0);
  return getObject(o, f);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_setInt(JNIEnv* env, jclass, jint o, jint f, jint v) {
  NEED(setInt, 0);
  return setInt(o, f, v);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_setLong(JNIEnv* env, jclass, jint o, jint f, jlong v) {
  NEED(setLong, 0);
  return setLong(o, f, v);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_setDouble(JNIEnv* env, jclass, jint o, jint f, jdouble v) {
  NEED(setDouble, 0);
  return setDouble(o, f, v);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_setText(JNIEnv* env, jclass, jint o, jint f, jstring v) {
  NEED(setText, 0);
  Chars t(env, v);
  return t.get() ? setText(o, f, t.get()) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_setObject(JNIEnv* env, jclass, jint o, jint f, jint v) {
  NEED(setObject, 0);
  return setObject(o, f, v);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_unset(JNIEnv* env, jclass, jint o, jint f) {
  NEED(unset, 0);
  return unset(o, f);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_size(JNIEnv* env, jclass, jint o, jint f) {
  NEED(size, 0);
  return size(o, f);
}

// The objects a multi-valued feature holds, in one crossing; null when refused.
JNIEXPORT jintArray JNICALL Java_com_orvo_mof_ModelNatives_objects(JNIEnv* env, jclass, jint o, jint f) {
  NEED(values, nullptr);
  NEED(collectionItems, nullptr);
  int collection = values(o, f);
  if (collection == 0) return nullptr;
  return intArray(env, itemsOf(collection));
}

JNIEXPORT jstring JNICALL Java_com_orvo_mof_ModelNatives_textAt(JNIEnv* env, jclass, jint o, jint f, jint i) {
  NEED(textAt, nullptr);
  return taken(env, textAt(o, f, i));
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_addObject(JNIEnv* env, jclass, jint o, jint f, jint v,
                                                                 jint location) {
  NEED(addObject, 0);
  return addObject(o, f, v, location);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_addText(JNIEnv* env, jclass, jint o, jint f, jstring v,
                                                               jint location) {
  NEED(addText, 0);
  Chars t(env, v);
  return t.get() ? addText(o, f, t.get(), location) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_removeObject(JNIEnv* env, jclass, jint o, jint f, jint v) {
  NEED(removeObject, 0);
  return removeObject(o, f, v);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_removeText(JNIEnv* env, jclass, jint o, jint f, jstring v) {
  NEED(removeText, 0);
  Chars t(env, v);
  return t.get() ? removeText(o, f, t.get()) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_link(JNIEnv* env, jclass, jint a, jint first, jint second) {
  NEED(link, 0);
  return link(a, first, second);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_unlink(JNIEnv* env, jclass, jint a, jint first, jint second) {
  NEED(unlink, 0);
  return unlink(a, first, second);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_verifyModel(JNIEnv* env, jclass, jint extent) {
  NEED(verifyModel, 0);
  return verifyModel(extent);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_readModel(JNIEnv* env, jclass, jint extent, jstring path,
                                                                 jint options) {
  NEED(readModel, -1);
  Chars p(env, path);
  return p.get() ? readModel(extent, p.get(), options) : -1;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_writeModel(JNIEnv* env, jclass, jint extent, jstring path) {
  NEED(writeModel, 0);
  Chars p(env, path);
  return p.get() ? writeModel(extent, p.get()) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_readModelEmf(JNIEnv* env, jclass, jint extent, jstring path,
                                                                    jint options) {
  NEED(readModelEmf, -1);
  Chars p(env, path);
  return p.get() ? readModelEmf(extent, p.get(), options) : -1;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_ModelNatives_writeModelEmf(JNIEnv* env, jclass, jint extent, jstring path) {
  NEED(writeModelEmf, 0);
  Chars p(env, path);
  return p.get() ? writeModelEmf(extent, p.get()) : 0;
}

JNIEXPORT jstring JNICALL Java_com_orvo_mof_ModelNatives_lastWarnings(JNIEnv* env, jclass) {
  NEED(lastWarnings, nullptr);
  const char* text = lastWarnings();
  return model_api::utf8String(env, text ? text : "");
}

}  // extern "C"
