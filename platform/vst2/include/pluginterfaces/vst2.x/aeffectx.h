// Path under which hosts expect the VST 2.4 interface.
#include "../../../vst2_abi.h"
