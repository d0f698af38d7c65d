// Native methods of com.orvo.Model.Package.
#include "com_orvo_Model_Package.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Package, ModelPackage)
}
