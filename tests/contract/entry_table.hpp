// The 588 entry points of libModel_java as rows of a table, expanded from
// the class description, each with a way to call it with Java values.
#ifndef ENTRY_TABLE_HPP
#define ENTRY_TABLE_HPP

#include <jni.h>

#include <string>
#include <vector>

namespace contract {

enum class Kind { Void, Int, Bool, String, Real, Char, Ignored, Code };

struct Entry;
using Invoke = jvalue (*)(const Entry&, JNIEnv*, jclass, const jvalue*);

struct Entry {
  std::string java_class;
  std::string method;
  std::string symbol;
  std::string c_function;             // element classes
  std::string c_prefix, c_suffix;     // collection classes: c_prefix + element type + c_suffix
  std::vector<Kind> params;           // the Java parameters, in order
  std::vector<Kind> collection_c_params;  // collection classes: as the description writes them
  Kind result;
  void (*function)();                 // the exported function, by its symbol
  Invoke invoke;

  bool collection() const { return c_function.empty(); }
  // Calls the entry point; `args` holds one value per Java parameter.
  jvalue call(JNIEnv* env, jclass cls, const std::vector<jvalue>& args) const {
    return invoke(*this, env, cls, args.data());
  }
};

struct ElementType {
  std::string java_class;
  std::string c_name;
  int code;
};

const std::vector<Entry>& entries();
const std::vector<ElementType>& element_types();

}  // namespace contract

#endif
