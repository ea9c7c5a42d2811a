// The framework's image: 32-bit pixels holding the bytes B, G, R, A in memory
// (alpha not premultiplied), with a nested lock that gives direct access to
// the rows. Images come from PNG data (resources, files, memory), from packed
// DIB resources, or are created empty. Skin images are held at twice their
// base resolution (TgxLoadSkinImage).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/resources.h"

// The lock record: valid while the image is locked.
struct TgxBitmapData
{
    uint32_t width;
    uint32_t height;
    int32_t stride;       // bytes from one row to the next
    int32_t pixelFormat;  // always kTgxPixelFormat32bppArgb
    void* scan0;          // first row
    uintptr_t reserved;
};
static_assert(sizeof(TgxBitmapData) == 32);

enum
{
    kTgxPixelFormat32bppArgb = 0x26200A,
};

// A region of an image exported as top-down 32-bit rows of exactly width x 4
// bytes (CTgxBmp::CreateDibSection); what the window layer copies to screen.
struct TgxDibSection
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* bits = nullptr;
};

// The largest image side accepted by Create and by the loaders.
constexpr int32_t kTgxBmpMaxSide = 16384;

class CTgxBmp
{
public:
    CTgxBmp() = default;
    virtual ~CTgxBmp();

    CTgxBmp(const CTgxBmp&) = delete;
    CTgxBmp& operator=(const CTgxBmp&) = delete;

    // A new image of w x h transparent black pixels replaces the old one. A
    // width or height of 0 gives an empty image without pixels (true); a
    // negative size, a side above kTgxBmpMaxSide or a failed allocation leaves
    // an empty image and answers false.
    virtual bool Create(int32_t w, int32_t h);
    // A complete PNG stream of `size` bytes. Images wider than 4096, taller
    // than kTgxBmpMaxSide or of more than 8 M pixels are refused.
    virtual bool LoadPngMemory(const void* data, size_t size);
    // A PNG file; `buffer` of bufferSize bytes is used when the file fits.
    virtual bool LoadPngFile(const char* path, void* buffer, int64_t bufferSize);
    // Releases the DIB section and clears the size, the lock count and the
    // lock record. The pixels stay until Create or a load replaces them.
    virtual void Reset();

    // Every load leaves the image as it was when it fails.

    // These two read the module's resource table, so a program that calls
    // them links one (brevilon_add_resources). They are not virtual, so that
    // a program that only draws needs no table.
    // A packed DIB (type "BITMAP"): 8-bit with a colour table, 24-bit or
    // 32-bit, uncompressed, bottom-up or top-down.
    bool LoadBitmapResource(const char* name);
    // A PNG (type "PNG"), whose data must start with the PNG signature.
    bool LoadPngResource(const char* name);

    // The first row, or null without pixels. Locks nest; each successful Lock
    // needs one Unlock.
    void* Lock();
    void Unlock();
    // Reset, then Create.
    bool Resize(int32_t w, int32_t h);
    // Pixel replication: every pixel becomes a factor x factor block.
    void Upscale(int32_t factor);
    // Fills this whole image from the region of src of this image's size at
    // (srcX, srcY), every byte multiplied by the matching byte of argb
    // (out = in x c >> 8). Pixels whose source lies outside src become 0.
    void TintedCopy(uint32_t argb, const CTgxBmp* src, int32_t srcX, int32_t srcY);
    // Exports the region (x, y, w, h): pixels outside the image are 0. Null when
    // a section already exists or the size is unusable. The image keeps it
    // until ReleaseDibSection, Reset or destruction.
    const TgxDibSection* CreateDibSection(int32_t x, int32_t y, int32_t w, int32_t h);
    void ReleaseDibSection();

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    bool HasPixels() const { return m_pPixels != nullptr && m_iWidth > 0 && m_iHeight > 0; }
    int32_t GetLockCount() const { return m_iLockCount; }
    // The lock record; its fields are 0 while the image is not locked.
    const TgxBitmapData& GetBitmapData() const { return m_bitmapData; }
    int32_t GetStride() const { return m_bitmapData.stride; }

private:
    // Replaces the pixels (malloc'd, w x h words) and the size.
    void Adopt(uint32_t* pixels, int32_t w, int32_t h);
    // checksums false (the library's own resources): chunk CRCs and the
    // zlib stream's Adler-32 are not verified.
    bool LoadPngBytes(const void* data, size_t size, const char* where, bool checksums = true);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iLockCount = 0;
    // Pixel store of m_iStoreWidth x m_iStoreHeight words, or null.
    uint32_t* m_pPixels = nullptr;
    int32_t m_iStoreWidth = 0;
    int32_t m_iStoreHeight = 0;
    TgxBitmapData m_bitmapData{};
    TgxDibSection* m_hWin32Bitmap = nullptr;
};

// Skin images: the PNG resource NAME + "_2x" when there is one, otherwise NAME
// doubled by pixel replication. False (the image unchanged) when neither loads.
bool TgxLoadSkinImage(CTgxBmp* bmp, const char* name);

// Module resources by type and number (the effect unit's default bank, the
// factory programs). A null handle when the resource is missing.
using TgxResourceHandle = brevilon::sys::ResourceData;
TgxResourceHandle TgxLoadResource(const char* type, int id);
const void* TgxLockResource(const TgxResourceHandle& handle);
size_t TgxSizeofResource(const TgxResourceHandle& handle);
