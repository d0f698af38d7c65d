/*
 * Sorts store objects into the interchange's own element and node kinds, by the class that the
 * read view reports; null and whatever fits neither set give a None value.
 */
#include "xmi_access.hpp"
#include "xmi_create_access.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "model_interface.h"
#include "store.hpp"
#include "xmi.hpp"

namespace xmi {

Cls classOf(const Object* o) {
  if (!o) return C_None;
  int code = repo::metamodel().classes[view().classOf(o)].code;
  // isModelCls stands first, so cls(code) is asked only about Model classes.
  return isModelCls(code) && !cls(code).abstract ? Cls(code) : C_None;
}

NodeCls nodeClassOf(const Object* o) {
  if (!o) return N_None;
  switch (view().classOf(o)) {
    case repo::K_TcNode: return N_TcNode;
    case repo::K_PrimitiveNode: return N_Primitive;
    case repo::K_StringNode: return N_String;
    case repo::K_IntegerNode: return N_Integer;
    case repo::K_SequenceNode: return N_Sequence;
    case repo::K_AliasNode: return N_Alias;
    case repo::K_ObjRefNode: return N_ObjRef;
    case repo::K_StructNode: return N_Struct;
    case repo::K_EnumNode: return N_Enum;
    default: return N_None;
  }
}

}  // namespace xmi
