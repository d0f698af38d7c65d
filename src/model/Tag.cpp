// Native methods of com.orvo.Model.Tag.
#include "com_orvo_Model_Tag.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Tag, ModelTag)
}
