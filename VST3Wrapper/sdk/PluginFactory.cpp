// The class factory: class information in its three forms and instances
// made by the registered create function, handed out through the asked
// interface.
#include "VST3Wrapper/sdk/PluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo_(info) {}

CPluginFactory::~CPluginFactory() = default;

// Classes are appended with no check for duplicates, so for a repeated cid createInstance uses the
// first entry. A null create function is refused.
bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    if (!create)
        return false;
    classes_.push_back(ClassEntry{info, create, context});
    return true;
}

// A linear scan that compares the raw ids of the registered classes.
bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& entry : classes_)
        if (FUnknownPrivate::iidEqual(entry.info.cid, cid.toTUID()))
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    // FUnknown is answered with the IPluginFactory face, and QUERY_INTERFACE adds a reference on
    // success.
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    // The count starts at 1 for the creator, so a first release with no addRef deletes the
    // factory.
    return static_cast<uint32>(refCount_.fetch_add(1) + 1);
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // The value after the decrement decides the result: from 2 it returns 1, and from 1 it deletes
    // this and returns 0.
    const int32 left = refCount_.fetch_sub(1) - 1;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo_;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes_.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info)
        return kInvalidArgument;
    // An out-of-range index clears the output before failing, so the caller never reads stale
    // data.
    if (index < 0 || index >= countClasses())
    {
        *info = PClassInfo{};
        return kInvalidArgument;
    }
    const PClassInfo2& from = classes_[static_cast<size_t>(index)].info;
    *info = PClassInfo{};
    // The narrower PClassInfo takes cid, cardinality, category and name from the stored
    // PClassInfo2, each copied at the size of the destination field.
    std::memcpy(info->cid, from.cid, sizeof(TUID));
    info->cardinality = from.cardinality;
    std::memcpy(info->category, from.category, sizeof info->category);
    std::memcpy(info->name, from.name, sizeof info->name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
    {
        *info = PClassInfo2{};
        return kInvalidArgument;
    }
    *info = classes_[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
    {
        *info = PClassInfoW{};
        return kInvalidArgument;
    }
    *info = PClassInfoW{};
    // fromAscii converts the stored ASCII information into the wide-character form.
    info->fromAscii(classes_[static_cast<size_t>(index)].info);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // *obj is cleared before the checks on the ids, so every failure leaves it null.
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& entry : classes_)
    {
        if (!FUnknownPrivate::iidEqual(entry.info.cid, cid))
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, obj);
        // The reference from create is released after the query, so the caller keeps only the one
        // queryInterface added, and a failed query leaves nothing holding the instance.
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        return result;
    }
    // An unknown class id answers kNoInterface, and so does an empty list of classes.
    return kNoInterface;
}

// The host context is ignored.
tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

}  // namespace Steinberg
