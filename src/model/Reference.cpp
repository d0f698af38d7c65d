// Native methods of com.orvo.Model.Reference.
#include "com_orvo_Model_Reference.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Reference, ModelReference)
}
