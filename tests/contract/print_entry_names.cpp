// Prints the exported name of every native method of the description, one
// a line, formed from the method name by the JNI short-name rule.
#include <cstdio>
#include <string>

#include "model_shapes.h"

namespace {

void print(const char* java_class, const char* method) {
  std::string name = std::string("Java_com_orvo_Model_") + java_class + "_";
  for (const char* c = method; *c != '\0'; ++c) name += (*c == '_') ? "_1" : std::string(1, *c);
  std::printf("%s\n", name.c_str());
}

}  // namespace

int main() {
#define PRINT_ENTRY(J, R, method, ...) print(#J, #method);
  MODEL_ALL_ENTRIES(PRINT_ENTRY)
#define PRINT_COLLECTION_ENTRY(J, method, ...) print(#J, #method);
  MODEL_COLLECTION_METHODS(PRINT_COLLECTION_ENTRY)
  return 0;
}
