// Native methods of com.orvo.Model.NamedValueType.
#include "com_orvo_Model_NamedValueType.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(NamedValueType, ModelNamedValueType)
}
