// The factory information, the class information with its derived class id,
// and the factory's lifetime.
#include "VST3Wrapper/BridgeFactory.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "VST3Wrapper/sdk/PluginFactory.h"

namespace trov::vst3wrapper {

using namespace Steinberg;

namespace {

constexpr char kVendor[] = "Trov";
constexpr char kVendorUrl[] = "https://trov.example";
constexpr char kCategory[] = "Audio Module Class";
constexpr char kSubCategories[] = "Instrument|Synth";
constexpr char kVersion[] = "1.0.0.0";
constexpr char kSdkVersion[] = "VST 3.7.2";
// The three characters packed into 24 bits, so the six-digit field in BridgeClassIdText prints all
// of it.
constexpr uint32_t kVstId = ('V' << 16) | ('S' << 8) | 'T';
// Four characters, the first in the top byte; widening the first to uint32_t keeps the shift
// unsigned.
constexpr uint32_t kPluginId = (uint32_t{'R'} << 24) | ('Z' << 16) | ('Q' << 8) | 'W';

std::mutex g_factoryLock;
// Not an owning reference: it is read and changed only under g_factoryLock, and the factory clears
// it itself when destroyed.
CPluginFactory* g_factory = nullptr;

// Forgets the shared factory when its last reference goes.
class BridgeFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;
    ~BridgeFactory() override
    {
        std::lock_guard guard(g_factoryLock);
        // A factory that has already been replaced by a newer one leaves the pointer to its
        // successor alone.
        if (g_factory == this)
            g_factory = nullptr;
    }
};

}  // namespace

std::string BridgeClassIdText(const char* className)
{
    // Six digits for kVstId, eight for kPluginId and two for each of nine name bytes make 32, plus
    // the terminating zero.
    char text[33];
    int at = std::snprintf(text, sizeof text, "%06" PRIX32 "%08" PRIX32, kVstId, kPluginId);
    const size_t length = std::strlen(className);
    for (size_t i = 0; i < 9; ++i)
    {
        // Past the name's end the byte is 0, so with "Brevilon" (eight characters) the ninth pair
        // is "00".
        unsigned c = i < length ? static_cast<unsigned char>(className[i]) : 0u;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        at += std::snprintf(text + at, sizeof text - static_cast<size_t>(at), "%02X", c & 0xFFu);
    }
    return std::string(text, static_cast<size_t>(at));
}

void BridgeClassId(const char* className, TUID cid)
{
    const std::string text = BridgeClassIdText(className);
    uint32_t l1 = 0;
    unsigned w1 = 0, w2 = 0;
    unsigned b[8] = {};
    // Reading 8+4+4 digits and then eight two-digit bytes uses up all 32 digits the text holds.
    std::sscanf(text.c_str(), "%08" SCNx32 "%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", &l1, &w1, &w2, &b[0], &b[1],
                &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
    // The integers are stored least significant byte first; the last eight bytes keep their text
    // order.
    const uint8_t bytes[16] = {
        static_cast<uint8_t>(l1), static_cast<uint8_t>(l1 >> 8), static_cast<uint8_t>(l1 >> 16),
        static_cast<uint8_t>(l1 >> 24), static_cast<uint8_t>(w1), static_cast<uint8_t>(w1 >> 8),
        static_cast<uint8_t>(w2), static_cast<uint8_t>(w2 >> 8), static_cast<uint8_t>(b[0]),
        static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2]), static_cast<uint8_t>(b[3]),
        static_cast<uint8_t>(b[4]), static_cast<uint8_t>(b[5]), static_cast<uint8_t>(b[6]),
        static_cast<uint8_t>(b[7])};
    std::memcpy(cid, bytes, sizeof bytes);
}

IPluginFactory* GetBridgeFactory()
{
    std::lock_guard guard(g_factoryLock);
    // A factory whose count has just reached zero is on its way out (its
    // destructor waits for this lock): it is replaced, not revived.
    if (g_factory && g_factory->addRef() > 1)
        return g_factory;
    PFactoryInfo info(kVendor, kVendorUrl, "", PFactoryInfo::kUnicode);
    auto* factory = new BridgeFactory(info);
    TUID cid;
    BridgeClassId(kBridgeClassName, cid);
    PClassInfo2 classInfo(cid, PClassInfo::kManyInstances, kCategory, kBridgeClassName, 0, kSubCategories, "",
                          kVersion, kSdkVersion);
    // Each instance the host asks for is made by createInstance; the class is registered once for
    // each factory built.
    factory->registerClass(classInfo, &Vst2To3BridgePlugin::createInstance, nullptr);
    g_factory = factory;
    return factory;
}

}  // namespace trov::vst3wrapper
