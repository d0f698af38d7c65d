// Native methods of com.orvo.Model.Exception.
#include "com_orvo_Model_Exception.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Exception, ModelException)
}
