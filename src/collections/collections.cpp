// Native methods of com.orvo.Model.ModelSet, ModelArray and ModelList.
#include "com_orvo_Model_ModelArray.h"
#include "com_orvo_Model_ModelList.h"
#include "com_orvo_Model_ModelSet.h"
#include "entry_points.hpp"

extern "C" {
MODEL_COLLECTION_METHODS(BRIDGE_COLLECTION_ENTRY)
}
