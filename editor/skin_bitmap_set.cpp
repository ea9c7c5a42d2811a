// The skin bitmap set and the named picture sets: loading by the skin rule,
// the process-wide reference count of the skin set, and the browser's names.

#include "editor/skin_bitmap_set.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "framework/TgxUtil.h"
#include "platform/sys/aligned_memory.h"
#include "resources/art/art_manifest.h"

namespace {

using brevilon::art::kBrowserImages;
using brevilon::art::kSkinImages;

// What one pass over a set's names did.
struct LoadTally
{
    int32_t named = 0;
    int32_t loaded = 0;
};

// Loads name(i) for i in 0..count-1 into bitmaps[i]; *handled counts every
// entry handled. A loaded picture is locked for the set's life. The pictures
// are decoded on several threads (each into its own bitmap), which takes the
// decoding of the whole skin from a few hundred milliseconds to a fraction.
template <typename NameOf>
LoadTally LoadNamedPictures(CTgxBmp* bitmaps, int32_t count, NameOf name, int32_t* handled, const char* owner)
{
    std::atomic<int32_t> next{0}, named{0}, loaded{0};
    auto work = [&] {
        for (int32_t i = next++; i < count; i = next++)
        {
            const char* n = name(i);
            if (!n || !n[0])
                continue;
            ++named;
            if (TgxLoadSkinImage(&bitmaps[i], n))
            {
                bitmaps[i].Lock();
                ++loaded;
            }
            else
                TgxTrace("%s - The picture \"%s\" is missing.", owner, n);
        }
    };
    const unsigned helpers = std::min<unsigned>(std::thread::hardware_concurrency(), 8) - 1;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < helpers && int32_t(t + 1) < count; ++t)
    {
        try
        {
            threads.emplace_back(work);
        }
        catch (const std::exception&)
        {
            break;  // fewer helpers; this thread does the rest
        }
    }
    work();
    for (std::thread& t : threads)
        t.join();
    *handled = count;
    return {named.load(), loaded.load()};
}

// Unlocks and resets the first count pictures, from the last to the first.
void UnloadPictures(CTgxBmp* bitmaps, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (bitmaps[i].GetLockCount() > 0)
            bitmaps[i].Unlock();
        bitmaps[i].Reset();
    }
}

void FreeSet(VQ6SkinBitmapSet* set)
{
    if (!set)
        return;
    if (set->bitmaps)
    {
        UnloadPictures(set->bitmaps, set->count);
        delete[] set->bitmaps;
        set->bitmaps = nullptr;
    }
    delete set->lock;
    delete set;
}

// The process's skin set and its reference count. The plugin instances
// reserve it while they are created and release it when they are destroyed;
// its pictures are decoded when an editor first needs them. The mutex keeps
// a decoding editor and a host that makes or ends an instance on another
// thread apart.
VQ6SkinBitmapSet* g_pSkinSet = nullptr;
int32_t g_iSkinReferences = 0;

std::mutex g_skinMutex;

std::mutex& SkinMutex()
{
    return g_skinMutex;
}

bool IsDecoded(const VQ6SkinBitmapSet* set)
{
    return set && set->bitmaps && set->count == VQ6::kSkinTableSize;
}

// Bytes of pixels the decoded set holds.
size_t DecodedBytes(const VQ6SkinBitmapSet* set)
{
    size_t bytes = 0;
    if (IsDecoded(set))
        for (int32_t i = 0; i < set->count; ++i)
            bytes += size_t(set->bitmaps[i].GetWidth()) * size_t(set->bitmaps[i].GetHeight()) * 4;
    return bytes;
}

bool MemoryAllowsKeeping(const VQ6SkinBitmapSet* set)
{
    return VQ6::MemoryAllowsKeepingPictures(DecodedBytes(set));
}

// Frees a set nothing holds when the library is unloaded (or the process ends).
struct CachedSetOwner
{
    ~CachedSetOwner() { VQ6::DropCachedSkinBitmaps(); }
} g_cachedSetOwner;

}  // namespace

namespace VQ6 {

constexpr bool SkinNamesFit()
{
    for (const auto& image : kSkinImages)
    {
        int32_t n = 0;
        while (image.name[n])
            ++n;
        if (n == 0 || n > 63)
            return false;
    }
    return true;
}
static_assert(brevilon::art::kSkinImageCount == kSkinTableSize);
static_assert(SkinNamesFit(), "skin names are 1 to 63 characters");

bool MemoryAllowsKeepingPictures(size_t bytes)
{
    const int64_t available = brevilon::sys::AvailableMemoryBytes();
    if (available < 0)
        return true;  // unknown: keep them, as on a usual desktop
    const int64_t wanted = std::max<int64_t>(int64_t{512} << 20, 16 * static_cast<int64_t>(bytes));
    return available >= wanted;
}

const char* SkinImageName(int32_t id)
{
    if (id < 0 || id >= kSkinTableSize)
        return nullptr;
    return kSkinImages[id].name;
}

bool LoadSkinBitmaps(VQ6SkinBitmapSet* set)
{
    if (!set)
        return false;
    set->bitmaps = new (std::nothrow) CTgxBmp[kSkinTableSize];
    set->count = 0;
    if (!set->bitmaps)
        return false;
    const LoadTally tally =
        LoadNamedPictures(set->bitmaps, kSkinTableSize, SkinImageName, &set->count, "VQ6::LoadSkinBitmaps");
    return tally.loaded > 0;
}

VQ6SkinBitmapSet* ReserveSkinBitmaps()
{
    std::lock_guard<std::mutex> guard(SkinMutex());
    if (!g_pSkinSet)
    {
        VQ6SkinBitmapSet* set = new (std::nothrow) VQ6SkinBitmapSet;
        if (!set)
            return nullptr;
        set->lock = new (std::nothrow) CTgxSemaphore(1);
        if (!set->lock)
        {
            FreeSet(set);
            return nullptr;
        }
        g_pSkinSet = set;
    }
    ++g_iSkinReferences;
    return g_pSkinSet;
}

bool DecodeSkinBitmaps()
{
    std::lock_guard<std::mutex> guard(SkinMutex());
    VQ6SkinBitmapSet* set = g_pSkinSet;
    if (!set)
        return false;
    if (IsDecoded(set))
        return true;
    if (LoadSkinBitmaps(set))
        return true;
    // Nothing loaded: the set stays reserved and undecoded.
    if (set->bitmaps)
    {
        UnloadPictures(set->bitmaps, set->count);
        delete[] set->bitmaps;
        set->bitmaps = nullptr;
    }
    set->count = 0;
    return false;
}

VQ6SkinBitmapSet* AcquireSkinBitmaps()
{
    VQ6SkinBitmapSet* set = ReserveSkinBitmaps();
    if (!set)
        return nullptr;
    if (!DecodeSkinBitmaps())
    {
        ReleaseSkinBitmaps();
        return nullptr;
    }
    return set;
}

void ReleaseSkinBitmaps()
{
    std::lock_guard<std::mutex> guard(SkinMutex());
    if (g_iSkinReferences <= 0)
        return;
    if (--g_iSkinReferences == 0 && g_pSkinSet && !(IsDecoded(g_pSkinSet) && MemoryAllowsKeeping(g_pSkinSet)))
    {
        FreeSet(g_pSkinSet);
        g_pSkinSet = nullptr;
    }
}

void DropCachedSkinBitmaps()
{
    std::lock_guard<std::mutex> guard(SkinMutex());
    if (g_iSkinReferences == 0 && g_pSkinSet)
    {
        FreeSet(g_pSkinSet);
        g_pSkinSet = nullptr;
    }
}

bool SkinBitmapsDecoded()
{
    std::lock_guard<std::mutex> guard(SkinMutex());
    return IsDecoded(g_pSkinSet);
}

int32_t SkinReferenceCount()
{
    return g_iSkinReferences;
}

VQ6SkinBitmapSet* CurrentSkinBitmaps()
{
    return g_pSkinSet;
}

}  // namespace VQ6

CZ7163Resource::~CZ7163Resource()
{
    if (m_pBitmaps)
    {
        UnloadPictures(m_pBitmaps, m_iCount);
        delete[] m_pBitmaps;
    }
}

bool CZ7163Resource::Load()
{
    if (m_pBitmaps)
        return true;
    const int32_t count = GetCount();
    if (count <= 0)
        return false;
    m_pBitmaps = new (std::nothrow) CTgxBmp[count];
    m_iCount = 0;
    if (!m_pBitmaps)
        return false;
    const LoadTally tally = LoadNamedPictures(
        m_pBitmaps, count, [this](int32_t i) { return GetName(i); }, &m_iCount, "CZ7163Resource::Load");
    return tally.named == 0 || tally.loaded > 0;
}

CTgxBmp* CZ7163Resource::GetBitmap(int32_t index) const
{
    if (!m_pBitmaps || index < 0 || index >= m_iCount)
        return nullptr;
    return &m_pBitmaps[index];
}

const char* CZ7163BrowserResource::GetName(int32_t index) const
{
    if (index < 0 || index >= kCount)
        return nullptr;
    return kBrowserImages[index].name;
}

static_assert(brevilon::art::kBrowserImageCount == CZ7163BrowserResource::kCount);
