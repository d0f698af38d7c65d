// Native methods of com.orvo.Model.Feature.
#include "com_orvo_Model_Feature.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Feature, ModelFeature)
}
