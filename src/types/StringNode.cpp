// Native methods of com.orvo.Model.StringNode.
#include "com_orvo_Model_StringNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(StringNode, ModelStringNode)
}
