// Native methods of com.orvo.Model.Import.
#include "com_orvo_Model_Import.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Import, ModelImport)
}
