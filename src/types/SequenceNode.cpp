// Native methods of com.orvo.Model.SequenceNode.
#include "com_orvo_Model_SequenceNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(SequenceNode, ModelSequenceNode)
}
