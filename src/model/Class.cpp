// Native methods of com.orvo.Model.Class.
#include "com_orvo_Model_Class.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Class, ModelClass)
}
