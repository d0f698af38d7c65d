// Native methods of com.orvo.Model.Attribute.
#include "com_orvo_Model_Attribute.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Attribute, ModelAttribute)
}
