// Native methods of com.orvo.Model.AliasNode.
#include "com_orvo_Model_AliasNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(AliasNode, ModelAliasNode)
}
