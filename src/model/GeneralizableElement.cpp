// Native methods of com.orvo.Model.GeneralizableElement.
#include "com_orvo_Model_GeneralizableElement.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(GeneralizableElement, ModelGeneralizableElement)
}
