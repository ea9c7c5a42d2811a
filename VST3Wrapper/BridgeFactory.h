// The bridge's plugin factory: vendor "Trov" and one instrument class,
// "Brevilon", whose instances are Vst2To3BridgePlugin.
#pragma once

#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace trov::vst3wrapper {

// The class name the class id is derived from.
inline constexpr char kBridgeClassName[] = "Brevilon";

// The 32 hexadecimal digits the class id is read from: "VST", the plugin's
// four-character id and the first nine characters of the lower-cased class
// name (0 past its end).
std::string BridgeClassIdText(const char* className);

// The class id: that text read as a 32-bit, two 16-bit values and eight
// bytes, laid out as a GUID (the integers little-endian).
void BridgeClassId(const char* className, Steinberg::TUID cid);

// The factory. The first call builds it and registers the class; later calls
// give the same object with one more reference, as every caller releases
// what it got. After the last release the next call builds it anew.
Steinberg::IPluginFactory* GetBridgeFactory();

}  // namespace trov::vst3wrapper
