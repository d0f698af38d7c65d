// Native methods of com.orvo.Model.Classifier.
#include "com_orvo_Model_Classifier.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Classifier, ModelClassifier)
}
