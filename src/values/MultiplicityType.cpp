// Native methods of com.orvo.Model.MultiplicityType.
#include "com_orvo_Model_MultiplicityType.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(MultiplicityType, ModelMultiplicityType)
}
