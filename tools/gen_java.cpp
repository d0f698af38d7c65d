// Writes the Java classes of com.orvo.Model from the class description:
// one file per class, each declaring the class's static native methods.
//
//   gen_java <output directory>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model_shapes.h"

namespace {

struct Method {
  std::string result, name, params;
};

std::map<std::string, std::vector<Method>> methods_by_class;
std::map<std::string, int> code_of_class;

#define JAVA_TYPE_VOID "void"
#define JAVA_TYPE_INT "int"
#define JAVA_TYPE_BOOL "boolean"
#define JAVA_TYPE_STRING "String"
#define JAVA_TYPE_REAL "double"
#define JAVA_TYPE_CHAR "char"
#define JAVA_PARAM(p) JAVA_PARAM_##p
#define JAVA_PARAM_INT(n) "int " #n
#define JAVA_PARAM_BOOL(n) "boolean " #n
#define JAVA_PARAM_STRING(n) "String " #n
#define JAVA_PARAM_REAL(n) "double " #n
#define JAVA_PARAM_CHAR(n) "char " #n
#define JAVA_PARAM_IGNORED(n) "int " #n
#define JAVA_PARAM_CODE(n) "int " #n

std::string join(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) {
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

void add_method(const char* cls, const char* result, const char* name, std::string params) {
  methods_by_class[cls].push_back({result, name, std::move(params)});
}

void collect() {
#define GEN_ENTRY(J, R, method, method_jni, cfn, ...) \
  add_method(#J, JAVA_TYPE_##R, #method, join({MD_LIST(JAVA_PARAM, __VA_ARGS__)}));
  MODEL_ALL_ENTRIES(GEN_ENTRY)
#define GEN_CODE(ctx, J, C, code, ...) code_of_class[#J] = code;
  MODEL_ELEMENT_TYPES(GEN_CODE, _)
#define GEN_COLLECTION(J, method, method_jni, prefix, suffix, jparams, cparams) \
  add_method(#J, "int", #method, join({MD_LIST(JAVA_PARAM, MD_UNPACK jparams)}));
  MODEL_COLLECTION_METHODS(GEN_COLLECTION)
}

bool write_class(const std::string& dir, const std::string& cls, const std::vector<Method>& methods) {
  std::ofstream out(dir + "/" + cls + ".java");
  out << "// Generated from the class description; do not edit.\n"
         "package com.orvo.Model;\n\n";
  auto code = code_of_class.find(cls);
  if (code != code_of_class.end())
    out << "/** Native methods of the repository class " << cls << " (element type code "
        << code->second << "). */\n";
  else
    out << "/** Native methods of " << cls
        << ": the last parameter of each is the element type code. */\n";
  out << "public final class " << cls << " {\n"
      << "    static {\n        NativeLibrary.load();\n    }\n\n"
      << "    private " << cls << "() {}\n\n";
  for (const Method& m : methods)
    out << "    public static native " << m.result << " " << m.name << "(" << m.params << ");\n";
  out << "}\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_java <output directory>\n");
    return 2;
  }
  collect();
  for (const auto& [cls, methods] : methods_by_class)
    if (!write_class(argv[1], cls, methods)) {
      std::fprintf(stderr, "gen_java: cannot write %s/%s.java\n", argv[1], cls.c_str());
      return 1;
    }
  return 0;
}
