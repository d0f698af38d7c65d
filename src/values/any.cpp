// Native methods of com.orvo.Model.any.
#include "com_orvo_Model_any.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(any, Modelany)
}
