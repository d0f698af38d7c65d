// Native methods of com.orvo.Model.TypeAlias.
#include "com_orvo_Model_TypeAlias.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(TypeAlias, ModelTypeAlias)
}
