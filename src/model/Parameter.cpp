// Native methods of com.orvo.Model.Parameter.
#include "com_orvo_Model_Parameter.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Parameter, ModelParameter)
}
