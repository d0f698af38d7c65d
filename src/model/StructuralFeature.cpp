// Native methods of com.orvo.Model.StructuralFeature.
#include "com_orvo_Model_StructuralFeature.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(StructuralFeature, ModelStructuralFeature)
}
