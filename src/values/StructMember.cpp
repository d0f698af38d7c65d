// Native methods of com.orvo.Model.StructMember.
#include "com_orvo_Model_StructMember.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(StructMember, ModelStructMember)
}
