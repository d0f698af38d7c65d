// Native methods of com.orvo.Model.IntegerNode.
#include "com_orvo_Model_IntegerNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(IntegerNode, ModelIntegerNode)
}
