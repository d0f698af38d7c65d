// Native methods of com.orvo.Model.Constant.
#include "com_orvo_Model_Constant.h"
#include "entry_points.hpp"

extern "C" {
BRIDGE_CLASS(Constant, ModelConstant)
}
