// Native methods of com.orvo.Model.DependencyKindSet.
#include "com_orvo_Model_DependencyKindSet.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(DependencyKindSet, ModelDependencyKindSet)
}
