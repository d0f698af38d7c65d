// Native methods of com.orvo.Model.EnumNode.
#include "com_orvo_Model_EnumNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(EnumNode, ModelEnumNode)
}
