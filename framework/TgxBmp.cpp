/*
 * Decodes PNG data into 32-bit pixel words and manages a bitmap's pixel storage, locking,
 * nearest-neighbour upscaling, tinted copying and one detached pixel section. LoadPngFile reads a
 * file into the caller's buffer or its own, LoadPngBytes runs DecodePng over the bytes, and Adopt
 * hands the decoded buffer to the bitmap, freeing the one it held. The bitmap keeps store
 * dimensions beside its width and height, and Lock hands out pixels only while the two pairs
 * match. Lock and Unlock must be paired: the bitmap data block is filled at the first lock and
 * cleared at the last unlock, and Reset zeroes the count.
 */
#include "framework/TgxBmp.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/TgxFile.h"
#include "framework/TgxUtil.h"

namespace {

// PNG images larger than this are refused before anything is allocated. The
// largest pictures drawn are the editor's background (1854 x 1216 at double
// resolution) and its tallest frame strip (128 frames of 48 x 120, 15360
// rows); the caps leave room above both and keep what a hostile file can make
// the GUI thread decode to 8 M pixels (32 MB).
constexpr int32_t kMaxPngWidth = 4096;
constexpr int32_t kMaxPngHeight = kTgxBmpMaxSide;
// 8 << 20 is 8,388,608 pixels, so 4096 x 2048 passes exactly and 4096 x 2049 is refused by the
// check in DecodePng.
constexpr uint64_t kMaxPngPixels = uint64_t(8) << 20;
// PNG files above this size are refused.
constexpr int64_t kMaxPngFileSize = int64_t(256) << 20;

// Create and CreateDibSection refuse any size this rejects; a zero side is handled by Create
// before it gets here.
bool SizeUsable(int32_t w, int32_t h)
{
    return w > 0 && h > 0 && w <= kTgxBmpMaxSide && h <= kTgxBmpMaxSide;
}

uint32_t* AllocatePixels(int32_t w, int32_t h)
{
    // The count is multiplied in size_t so that w * h cannot overflow int32, and calloc
    // zero-fills, so a new image starts fully transparent.
    return static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), sizeof(uint32_t)));
}

// ---------------------------------------------------------------- PNG decoding

struct PngCursor
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

// What a decode leaves behind; kept in memory the error jump cannot clobber.
struct PngResult
{
    uint32_t* pixels;
    png_bytep* rows;
    int32_t width;
    int32_t height;
};

// The libpng read function over a memory cursor that knows its end.
void PngReadCallback(png_structp png, png_bytep out, size_t count)
{
    PngCursor* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    // Comparing against the bytes left, not position + count, cannot wrap, since position never
    // passes size; png_error does not return here.
    if (count > cursor->size - cursor->position)
        png_error(png, "The PNG data ends early.");
    std::memcpy(out, cursor->data + cursor->position, count);
    cursor->position += count;
}

[[noreturn]] void PngErrorCallback(png_structp png, png_const_charp message)
{
    TgxTrace("CTgxBmp::LoadPngMemory - libpng: %s", message);
    // libpng needs its error callback never to return, so this jumps back to the setjmp in
    // DecodePng, which frees everything.
    png_longjmp(png, 1);
}

// Warnings are dropped without a trace.
void PngWarningCallback(png_structp, png_const_charp)
{
}

// Decodes a whole PNG stream into B, G, R, A words. Written in the C manner:
// no object with a destructor lives between setjmp and a libpng error.
// Returns null on success, else the failure text.
// checksums: verify libpng's chunk CRCs and zlib's Adler-32. Pictures that
// come from the library's own resource table skip both: they cannot have
// been damaged on the way, and decoding the skin is a tenth faster without.
const char* DecodePng(const void* data, size_t size, PngResult* result, bool checksums)
{
    PngCursor cursor{static_cast<const unsigned char*>(data), size, 0};
    // Cleared first so that the error path frees only what this decode allocated; freeing null is
    // harmless.
    result->pixels = nullptr;
    result->rows = nullptr;
    result->width = result->height = 0;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
    if (!png)
        return "Failed to create png_struct.";
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "Failed to create png_info.";
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(result->rows);
        std::free(result->pixels);
        result->rows = nullptr;
        result->pixels = nullptr;
        return "The PNG data is damaged or not supported.";
    }

    png_set_read_fn(png, &cursor, PngReadCallback);
    // libpng then refuses an oversized header itself; the check after png_read_info also caps the
    // pixel count.
    png_set_user_limits(png, kMaxPngWidth, kMaxPngHeight);
    if (!checksums)
    {
        // Bad chunk CRCs are quietly accepted instead of raising an error.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(kMaxPngWidth) || height > png_uint_32(kMaxPngHeight) ||
        uint64_t(width) * height > kMaxPngPixels)
        png_error(png, "The image is too large.");

    // These requests turn every colour type and depth into 8-bit channels with alpha, so each
    // pixel ends up four bytes.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Types without an alpha channel get an opaque 0xFF byte after the colour bytes.
    if (!(colourType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Byte order becomes B, G, R, A, which TintedCopy reads as blue in the low byte and alpha in
    // the high byte of each word.
    png_set_bgr(png);
    // Makes png_read_image run all interlace passes, so interlaced files come out whole.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Any combination the requests above did not reduce to exactly 4 bytes per pixel is refused
    // instead of overrunning the rows.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected row size after the transformations.");

    // width * height is at most 8 M here, so the size_t product cannot overflow.
    result->pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    result->rows = static_cast<png_bytep*>(std::malloc(size_t(height) * sizeof(png_bytep)));
    if (!result->pixels || !result->rows)
        png_error(png, "Out of memory.");
    // The row pointers index into one contiguous buffer, giving a stride of width * 4 bytes with
    // no padding.
    for (png_uint_32 y = 0; y < height; ++y)
        result->rows[y] = reinterpret_cast<png_bytep>(result->pixels + size_t(y) * width);
    png_read_image(png, result->rows);
    // A stream that ends before its end chunk is damaged, even with all rows read.
    png_read_end(png, nullptr);

    // Only the row table is freed; the pixels pass to the caller, who must release them with free.
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(result->rows);
    result->rows = nullptr;
    result->width = int32_t(width);
    result->height = int32_t(height);
    return nullptr;
}

}  // namespace

CTgxBmp::~CTgxBmp()
{
    if (m_hWin32Bitmap)
        ReleaseDibSection();
    std::free(m_pPixels);
}

bool CTgxBmp::Create(int32_t w, int32_t h)
{
    // Reset releases any section and the lock, then the old store is freed. Create(0, 5) gives an
    // empty 0 x 5 image and returns true; Create(0, -3) clamps to 0 x 0 and returns false.
    Reset();
    std::free(m_pPixels);
    m_pPixels = nullptr;
    m_iStoreWidth = m_iStoreHeight = 0;
    if (w == 0 || h == 0)
    {
        // An empty image: valid, without pixels.
        m_iWidth = std::max(w, 0);
        m_iHeight = std::max(h, 0);
        return w >= 0 && h >= 0;
    }
    if (!SizeUsable(w, h))
        return false;
    m_pPixels = AllocatePixels(w, h);
    if (!m_pPixels)
        return false;
    m_iStoreWidth = m_iWidth = w;
    m_iStoreHeight = m_iHeight = h;
    return true;
}

// Reset leaves the pixel store and store dimensions alone, but with width and height zeroed, Lock
// refuses until Create or Adopt sets them again.
void CTgxBmp::Reset()
{
    if (m_hWin32Bitmap)
        ReleaseDibSection();
    m_bitmapData = TgxBitmapData{};
    m_iWidth = 0;
    m_iHeight = 0;
    m_iLockCount = 0;
}

bool CTgxBmp::Resize(int32_t w, int32_t h)
{
    Reset();
    return Create(w, h);
}

// Takes ownership of a buffer that must come from malloc or calloc, since the destructor and the
// next Adopt free it.
void CTgxBmp::Adopt(uint32_t* pixels, int32_t w, int32_t h)
{
    Reset();
    std::free(m_pPixels);
    m_pPixels = pixels;
    m_iStoreWidth = m_iWidth = w;
    m_iStoreHeight = m_iHeight = h;
}

void* CTgxBmp::Lock()
{
    // Null also when width and height differ from the store's, as after Reset.
    if (!m_pPixels || m_iWidth <= 0 || m_iHeight <= 0 || m_iWidth != m_iStoreWidth || m_iHeight != m_iStoreHeight)
        return nullptr;
    if (m_iLockCount == 0)
    {
        m_bitmapData.width = uint32_t(m_iWidth);
        m_bitmapData.height = uint32_t(m_iHeight);
        // Rows are packed: 4 bytes per pixel, no padding.
        m_bitmapData.stride = m_iWidth * 4;
        m_bitmapData.pixelFormat = kTgxPixelFormat32bppArgb;
        m_bitmapData.scan0 = m_pPixels;
        m_bitmapData.reserved = 0;
    }
    ++m_iLockCount;
    return m_bitmapData.scan0;
}

void CTgxBmp::Unlock()
{
    // An Unlock without a matching Lock is ignored.
    if (m_iLockCount <= 0)
        return;
    if (--m_iLockCount == 0)
        m_bitmapData = TgxBitmapData{};
}

void CTgxBmp::Upscale(int32_t factor)
{
    if (factor < 1 || !HasPixels())
        return;
    // Checked in 64 bits so the product cannot overflow; factor 2 on 927 x 608 gives 1854 x 1216.
    if (int64_t(m_iWidth) * factor > kTgxBmpMaxSide || int64_t(m_iHeight) * factor > kTgxBmpMaxSide)
        return;
    const int32_t w = m_iWidth * factor, h = m_iHeight * factor;
    uint32_t* out = AllocatePixels(w, h);
    if (!out)
        return;
    for (int32_t y = 0; y < h; ++y)
    {
        // Each output pixel copies the source pixel at (x / factor, y / factor), so every source
        // pixel becomes a factor x factor block.
        const uint32_t* src = m_pPixels + size_t(y / factor) * m_iWidth;
        uint32_t* dst = out + size_t(y) * w;
        for (int32_t x = 0; x < w; ++x)
            dst[x] = src[x / factor];
    }
    Adopt(out, w, h);
}

void CTgxBmp::TintedCopy(uint32_t argb, const CTgxBmp* src, int32_t srcX, int32_t srcY)
{
    if (!src)
        return;
    uint32_t* dst = static_cast<uint32_t*>(Lock());
    if (!dst)
        return;
    // Lock changes the source's lock count, hence the cast.
    CTgxBmp* source = const_cast<CTgxBmp*>(src);
    const uint32_t* in = static_cast<const uint32_t*>(source->Lock());
    // If the source cannot be locked, its size counts as 0 x 0, every pixel lies outside and the
    // whole destination is cleared.
    const int32_t sw = in ? source->m_iWidth : 0, sh = in ? source->m_iHeight : 0;
    const uint32_t cb = argb & 255, cg = (argb >> 8) & 255, cr = (argb >> 16) & 255, ca = argb >> 24;
    for (int32_t y = 0; y < m_iHeight; ++y)
    {
        uint32_t* row = dst + size_t(y) * m_iWidth;
        const int64_t sy = int64_t(srcY) + y;
        for (int32_t x = 0; x < m_iWidth; ++x)
        {
            const int64_t sx = int64_t(srcX) + x;
            // Pixels outside the source become 0, fully transparent.
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
            {
                row[x] = 0;
                continue;
            }
            const uint32_t p = in[size_t(sy) * sw + size_t(sx)];
            // Each channel is multiplied by the tint's and shifted right by 8: a channel of 200
            // under tint 128 gives 100, and 255 under 255 gives 254.
            row[x] = (((p & 255) * cb) >> 8) | ((((p >> 8) & 255) * cg) >> 8) << 8 |
                     ((((p >> 16) & 255) * cr) >> 8) << 16 | (((p >> 24) * ca) >> 8) << 24;
        }
    }
    if (in)
        source->Unlock();
    Unlock();
}

const TgxDibSection* CTgxBmp::CreateDibSection(int32_t x, int32_t y, int32_t w, int32_t h)
{
    try
    {
        // Only one section exists at a time; ReleaseDibSection, Reset and the destructor free it.
        if (m_hWin32Bitmap)
            throw "m_hWin32Bitmap is already created.";
        if (!SizeUsable(w, h))
            throw "Failed to call CreateDIBSection().";
        TgxDibSection* section = new (std::nothrow) TgxDibSection;
        uint32_t* bits = AllocatePixels(w, h);
        if (!section || !bits)
        {
            delete section;
            std::free(bits);
            throw "Failed to call CreateDIBSection().";
        }
        section->width = w;
        section->height = h;
        section->bits = bits;
        // The section starts zeroed, so parts of the region outside the image, or the whole region
        // when Lock fails, stay transparent.
        if (const uint32_t* pixels = static_cast<const uint32_t*>(Lock()))
        {
            // The part of the region that lies inside the image.
            const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
            const int64_t x1 = std::min<int64_t>(int64_t(x) + w, m_iWidth);
            const int64_t y1 = std::min<int64_t>(int64_t(y) + h, m_iHeight);
            // Copies only the overlap; with x = -2, w = 5 and width 10, x0 = 0 and x1 = 3, so
            // three pixels land at offset 2 of each section row.
            for (int64_t row = y0; row < y1 && x0 < x1; ++row)
                std::memcpy(bits + (row - y) * w + (x0 - x), pixels + row * m_iWidth + x0, size_t(x1 - x0) * 4);
            Unlock();
        }
        m_hWin32Bitmap = section;
        return section;
    }
    catch (const char* e)
    {
        TgxTrace("CTgxBmp::CreateDibSection - %s", e);
        return nullptr;
    }
}

void CTgxBmp::ReleaseDibSection()
{
    if (!m_hWin32Bitmap)
    {
        TgxTrace("CTgxBmp::ReleaseDibSection - %s", "m_hWin32Bitmap is invalid.");
        return;
    }
    std::free(m_hWin32Bitmap->bits);
    delete m_hWin32Bitmap;
    m_hWin32Bitmap = nullptr;
}

bool CTgxBmp::LoadPngMemory(const void* data, size_t size)
{
    return LoadPngBytes(data, size, "CTgxBmp::LoadPngMemory");
}

bool CTgxBmp::LoadPngBytes(const void* data, size_t size, const char* where, bool checksums)
{
    if (!data)
    {
        TgxTrace("%s - %s", where, "No PNG data.");
        return false;
    }
    PngResult result;
    if (const char* error = DecodePng(data, size, &result, checksums))
    {
        TgxTrace("%s - %s", where, error);
        return false;
    }
    Adopt(result.pixels, result.width, result.height);
    return true;
}

bool CTgxBmp::LoadPngFile(const char* path, void* buffer, int64_t bufferSize)
{
    void* own = nullptr;
    try
    {
        int64_t size = 0;
        if (!path || !TgxGetFileSize(path, &size))
            throw "Failed to obtain the file size.";
        // Checked before any allocation; the cap also keeps size within the int32 that Read takes.
        if (size > kMaxPngFileSize)
            throw "Failed to allocate mamory for PNG data.";
        void* data = buffer;
        // The caller's buffer is used only when it is large enough; the own buffer has at least
        // one byte, so an empty file still gets a pointer and fails in the decode.
        if (!buffer || bufferSize < size)
        {
            own = std::malloc(size_t(std::max<int64_t>(size, 1)));
            if (!own)
                throw "Failed to allocate mamory for PNG data.";
            data = own;
        }
        CTgxFile file;
        if (!file.Open(path, kTgxFileRead | kTgxFileBinary))
            throw "Failed to open the file.";
        if (size > 0 && file.Read(data, int32_t(size)) != int32_t(size))
            throw "Failed to read data from the file.";
        file.Close();
        const bool ok = LoadPngBytes(data, size_t(size), "CTgxBmp::LoadPngFile");
        // The own buffer is freed on success here and on every failure in the catch.
        std::free(own);
        return ok;
    }
    catch (const char* e)
    {
        TgxTrace("CTgxBmp::LoadPngFile - %s", e);
        std::free(own);
        return false;
    }
}
