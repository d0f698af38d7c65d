// Native methods of com.orvo.Model.ModelElement.
#include "com_orvo_Model_ModelElement.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(ModelElement, ModelModelElement)
}
