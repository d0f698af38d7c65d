// Native methods of com.orvo.Model.ViolationType.
#include "com_orvo_Model_ViolationType.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(ViolationType, ModelViolationType)
}
