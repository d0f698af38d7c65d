// Native methods of com.orvo.Model.PrimitiveNode.
#include "com_orvo_Model_PrimitiveNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(PrimitiveNode, ModelPrimitiveNode)
}
