// Native methods of com.orvo.Model.BehavioralFeature.
#include "com_orvo_Model_BehavioralFeature.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(BehavioralFeature, ModelBehavioralFeature)
}
