// Native methods of com.orvo.Model.ObjRefNode.
#include "com_orvo_Model_ObjRefNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(ObjRefNode, ModelObjRefNode)
}
