// Native methods of com.orvo.Model.TypedElement.
#include "com_orvo_Model_TypedElement.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(TypedElement, ModelTypedElement)
}
