// Native methods of com.orvo.Model.Operation.
#include "com_orvo_Model_Operation.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Operation, ModelOperation)
}
