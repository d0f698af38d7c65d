// Native methods of com.orvo.Model.DataType.
#include "com_orvo_Model_DataType.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(DataType, ModelDataType)
}
