// Native methods of com.orvo.Model.Constraint.
#include "com_orvo_Model_Constraint.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Constraint, ModelConstraint)
}
