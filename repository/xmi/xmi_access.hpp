// The repository as the reader and writer use it: every feature of the Model
// read and set through the C functions of model_interface.h.
#ifndef XMI_ACCESS_HPP
#define XMI_ACCESS_HPP

#include <string>

#include "xmi_model.hpp"

namespace xmi {

// A text from the repository: `null` for no value.
struct Text {
  bool null = true;
  std::string bytes;
};
// Takes ownership of a text the repository returned.
Text takeText(char* text);

// The concrete Model class of a handle, or C_None when it is no element.
Cls classOf(int h);
int newElement(Cls c, int extent);

Text getText(int h, Feat f);
void setText(int h, Feat f, const char* value);
int getInt(int h, Feat f);  // Bool (0 or 1) and Enum
void setInt(int h, Feat f, int value);
int getRef(int h, Feat f);  // Ref, Mult, Any, TypeCode: the handle held, or 0
void setRef(int h, Feat f, int target);
int sizeOf(int h, Feat f);  // Refs, Contents, Anys
int getAt(int h, Feat f, int index);
void append(int h, Feat f, int target);

// The kinds of type-description node.
enum NodeCls : uint8_t {
  N_None, N_TcNode, N_Primitive, N_String, N_Integer, N_Sequence, N_Alias, N_ObjRef, N_Struct,
  N_Enum,
};
NodeCls nodeClassOf(int h);

// Holds the repository's lock, through the hooks given to setLocking, for
// its lifetime.
class Locked {
 public:
  Locked();
  ~Locked();
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace xmi

#endif
