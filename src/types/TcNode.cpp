// Native methods of com.orvo.Model.TcNode.
#include "com_orvo_Model_TcNode.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(TcNode, ModelTcNode)
}
