// Native methods of com.orvo.Model.ValueType.
#include "com_orvo_Model_ValueType.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(ValueType, ModelValueType)
}
