// Native methods of com.orvo.Model.StructNode.
#include "com_orvo_Model_StructNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(StructNode, ModelStructNode)
}
