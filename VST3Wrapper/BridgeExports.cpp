// The bundle's factory export.
#include "VST3Wrapper/BridgeFactory.h"

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return trov::vst3wrapper::GetBridgeFactory();
}
