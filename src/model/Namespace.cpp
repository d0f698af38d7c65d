// Native methods of com.orvo.Model.Namespace.
#include "com_orvo_Model_Namespace.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Namespace, ModelNamespace)
}
