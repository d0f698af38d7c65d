// Native methods of com.orvo.Model.Association.
#include "com_orvo_Model_Association.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Association, ModelAssociation)
}
