// The pictures of the synthesizer's editor, decoded once per process when an
// editor first needs them and shared by every plugin instance and every
// page: the skin bitmap set, reference-counted by the plugin instances (each
// reserves it while it is created and releases it when it is destroyed).
// Pages and controls name a picture by its id, its row in the skin table.
//
// CZ7163Resource is the same loading rule for a set whose names a subclass
// supplies (the program browser's set, the effect editor's shared images):
// each name is loaded from the module's "PNG" resource NAME_2x when there is
// one, otherwise from NAME doubled by pixel replication; every loaded picture
// stays locked for the set's life so drawing reads its pixels directly.
//
// A picture that is missing stays an empty bitmap (drawing one draws
// nothing) and is named in the debug trace; a set fails only when none of its
// pictures loads, as in a library built without its art. The tests check
// that the product's library carries every picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/TgxBmp.h"
#include "framework/TgxLocks.h"

struct VQ6SkinBitmapSet
{
    int32_t count = 0;                 // pictures handled so far; the table's size once loaded
    CTgxBmp* bitmaps = nullptr;        // one per table entry, index = picture id; owned
    CTgxSemaphore* lock = nullptr;     // count 1: taken by an editor's idle tick; owned
};

namespace VQ6 {

// Ids the editor's own code names; the page tables give the others.
enum SkinId : int32_t
{
    kSkinMainBackground = 0,
    kSkinGlobalBackground = 1,
    kSkinAboutBackground = 2,
    kSkinEffect1Background = 3,
    kSkinEffect2Background = 4,
    kSkinControllerKeyboard = 5,
    kSkinWheel = 6,
    kSkinChordMemoryKeyboard = 7,
    kSkinLargeWhiteKnob = 8,
    kSkinLargeBeigeKnob = 9,
    kSkinSmallBeigeKnob = 10,
    kSkinSelectKnobBeige4 = 11,
    kSkinSelectKnobGray5 = 12,
    kSkinSwitchBeige = 13,
    kSkinSwitchLightGray = 14,
    kSkinSwitchYellow = 15,
    kSkinSlideSwitch2 = 16,
    kSkinSlideSwitch3 = 17,
    kSkinSlideSwitch4 = 18,
    kSkinButtonBrowser = 19,
    kSkinButtonArrowRight = 20,
    kSkinButtonArrowLeft = 21,
    kSkinButtonBlack = 22,
    kSkinButtonBlackLed = 23,
    kSkinButtonWhite = 24,
    kSkinButtonWhiteLed = 25,
    kSkinButtonRed = 26,
    kSkinButtonUtility = 27,
    kSkinButtonLoad = 28,
    kSkinButtonSave = 29,
    kSkinButtonCancel = 30,
    kSkinButtonOkSmall = 31,
    kSkinButtonCancelSmall = 32,
    kSkinButtonChordMemoryEdit = 33,
    kSkinButtonPlus = 34,
    kSkinButtonMinus = 35,
    kSkinButtonCategory = 36,
    kSkinButtonKeyLock = 37,
    kSkinButtonSpeaker = 38,
    kSkinFontBlack = 39,
    kSkinFontWhite = 40,
    kSkinFontWhiteAlpha = 41,
    kSkinFontBlue = 42,
    kSkinFontLightBlue = 43,
    kSkinFontGeneva9 = 44,
    kSkinFontHelvB11 = 45,
    kSkinFontCc = 46,
    kSkinLedRedBlue2 = 47,
    kSkinLedRedBlue8 = 48,
    kSkinVirtualPatch1234 = 49,
    kSkinVirtualPatch5678 = 50,
    kSkinSilkKnobScaleTimes = 51,
    kSkinSilkDisabledHold = 52,
    kSkinButtonProgramInfoEdit = 53,
    kSkinButtonFilter = 54,
    kSkinTableSize = 55,
};

// The skin table: the resource name of picture id (at most 63 characters),
// or null outside the table. The names are the art list's skin rows
// (resources/art/art_manifest.h), so the pictures the generator draws and the
// names the editor loads are one list.
const char* SkinImageName(int32_t id);

// The process's set. Plugin instances reserve it while they are created
// (ReserveSkinBitmaps, no decoding) and release it when destroyed; an editor
// decodes the pictures when it first needs them (DecodeSkinBitmaps, on the
// thread that opens it). When the last instance releases the set, decoded
// pictures stay for later instances of the process as long as the system
// has memory to spare (16 times their size and at least 512 MiB available);
// otherwise, or when nothing was decoded, the set is freed. A set that no
// instance holds is freed at the latest when the library is unloaded.
//
// One reference more; makes the set (without pictures) when there is none.
// Null only when memory runs out.
VQ6SkinBitmapSet* ReserveSkinBitmaps();
// Decodes the pictures of the reserved set unless that was done; false when
// there is no set or none of its pictures loads (it then stays undecoded).
bool DecodeSkinBitmaps();
// Reserve and decode in one: the set with its pictures, or null (the
// reference count then stays as it was).
VQ6SkinBitmapSet* AcquireSkinBitmaps();
// One reference less (see above for what the last one does). Without
// references it does nothing.
void ReleaseSkinBitmaps();
// Frees a set that no instance holds (the kept pictures); else nothing.
void DropCachedSkinBitmaps();
// Whether the current set holds its pictures.
bool SkinBitmapsDecoded();
// Whether decoded pictures of `bytes` that nothing uses may stay for later:
// the system has 16 times that and at least 512 MiB available (or does not
// say).
bool MemoryAllowsKeepingPictures(size_t bytes);
// Fills a new set (count 0, no bitmaps) with every picture of the table.
bool LoadSkinBitmaps(VQ6SkinBitmapSet* set);

// For tests and diagnostics: the current reference count and set.
int32_t SkinReferenceCount();
VQ6SkinBitmapSet* CurrentSkinBitmaps();

}  // namespace VQ6

// A set of pictures named by a subclass, loaded by the skin rule.
class CZ7163Resource
{
public:
    CZ7163Resource() = default;
    // Unlocks and resets what was loaded, from the last to the first.
    virtual ~CZ7163Resource();
    virtual int32_t GetCount() const = 0;
    // The name of picture i; an empty name is a slot without a picture.
    virtual const char* GetName(int32_t index) const = 0;

    CZ7163Resource(const CZ7163Resource&) = delete;
    CZ7163Resource& operator=(const CZ7163Resource&) = delete;

    // Loads every picture once; false when none of the named pictures loads
    // (what did load stays until the destructor).
    bool Load();

    // Picture i, or null outside the set or before Load.
    CTgxBmp* GetBitmap(int32_t index) const;
    int32_t GetLoadedCount() const { return m_iCount; }

protected:
    int32_t m_iCount = 0;
    CTgxBmp* m_pBitmaps = nullptr;
};

// The program browser's pictures, in their index order.
class CZ7163BrowserResource : public CZ7163Resource
{
public:
    enum Index : int32_t
    {
        kLcdCharGray = 0,
        kButtonMonochrome = 1,
        kSwitchMonoSquare = 2,
        kFontGeneva9 = 3,
        kButtonMonochrome2 = 4,
        kButtonSpeaker = 5,
        kButtonMonochromeWrite = 6,
        kScrollBarArrows = 7,
        kButtonKeyLock = 8,
        kButtonCloseLarge = 9,
        kButtonRiffArrow = 10,
        kCount = 11,
    };
    int32_t GetCount() const override { return kCount; }
    const char* GetName(int32_t index) const override;
};
