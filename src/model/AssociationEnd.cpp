// Native methods of com.orvo.Model.AssociationEnd.
#include "com_orvo_Model_AssociationEnd.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(AssociationEnd, ModelAssociationEnd)
}
