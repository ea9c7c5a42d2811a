// State chunks: how a host saves and restores the plugin. The plugin says
// its programs are chunks, so a host keeps its state only through getChunk
// and setChunk: a program is the edit buffer as one ProgramRecord with the
// 'fxp ' header; a bank is the whole data image with the 'fxb ' header and
// its body (everything after the header) deflated by zlib. The VST3 bridge
// and the fxp/fxb files carry the same bytes.
//
// A chunk comes from outside: its size, header, compressed body, inflated
// length and every record inside are checked before anything changes, and a
// refused chunk leaves the plugin exactly as it was. Nothing is allocated
// by a size the chunk names, and a host's setChunk never asks the user
// anything.
//
// Threads. Hosts call these on their own thread while audio runs. The image
// is copied (getChunk) or replaced (setChunk) under the instance lock; the
// deflate and inflate work outside it: the deflate in the process-wide
// compression buffer under the chunk lock, the inflate straight into the
// image the call made. No operation holds both locks.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "framework/TgxUtil.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

constexpr std::size_t kImageSize = sizeof(AllDataRecord);
constexpr std::size_t kHeaderSize = sizeof(DataFileHeader);
constexpr std::size_t kBodySize = kImageSize - kHeaderSize;
// Room kept beyond a compressed chunk, so that a slightly larger one next
// time needs no new buffer.
constexpr std::size_t kChunkOutSlack = 16416;
// Rows of the interface state that never travel in a bank chunk.
constexpr int32_t kTransientUiRows[] = {kUiFileMode, kUiAudition, kUiAuditionRiffEdit, kUiProgramInfoEdit};

static_assert(kChunkBufferSize >= kBodySize, "the compression buffer holds an inflated image");

// The chunk lock for a scope.
class ChunkLock
{
public:
    ChunkLock() : m_pMutex(GetChunkMutex())
    {
        m_bLocked = m_pMutex && m_pMutex->Lock();
        if (m_pMutex && !m_bLocked)
            m_pMutex->Unlock();  // (an abandoned lock is held all the same)
    }
    ~ChunkLock()
    {
        if (m_bLocked)
            m_pMutex->Unlock();
    }
    ChunkLock(const ChunkLock&) = delete;
    ChunkLock& operator=(const ChunkLock&) = delete;
    bool Locked() const { return m_bLocked && GetChunkBuffer() != nullptr; }

private:
    CTgxMutex* m_pMutex;
    bool m_bLocked = false;
};

uint8_t* Bytes(AllDataRecord& image)
{
    return reinterpret_cast<uint8_t*>(&image);
}

}  // namespace

// ---- the host's calls ------------------------------------------------------

VstInt32 CVQ6Vst::getChunk(void** data, bool isPreset)
{
    return GetChunkData(data, isPreset);
}

VstInt32 CVQ6Vst::setChunk(void* data, VstInt32 size, bool isPreset)
{
    m_dwLastSetChunkTime.store(TgxGetTickCount(), std::memory_order_relaxed);
    m_iSetChunkCount.fetch_add(1, std::memory_order_release);
    SetChunkData(data, size, isPreset);
    return 0;
}

// ---- getChunk ----------------------------------------------------------------

int32_t CVQ6Vst::GetProgramRecord(ProgramRecord& out, bool withHeader)
{
    InstanceLock lock(*this);
    SyncChordMemoryFromTG();
    SyncEffectProgramsFromUnits();
    out = m_data.edit;
    if (withHeader)
        out.header = MakeHeader(kKindProgramChunk, sizeof out);
    return static_cast<int32_t>(sizeof out);
}

VstInt32 CVQ6Vst::GetChunkData(void** data, bool isPreset)
{
    if (!data)
        return 0;
    *data = nullptr;
    if (isPreset)
    {
        GetProgramRecord(m_programChunk, true);
        *data = &m_programChunk;
        return static_cast<VstInt32>(sizeof m_programChunk);
    }
    return BuildBankChunk(data);
}

VstInt32 CVQ6Vst::BuildBankChunk(void** data)
{
    // A copy of the image, taken under the instance lock, is what travels:
    // the audio thread and the editor go on changing the live one.
    std::unique_ptr<AllDataRecord> image(new (std::nothrow) AllDataRecord);
    if (!image)
        return 0;
    {
        InstanceLock lock(*this);
        SyncChordMemoryFromTG();
        SyncEffectProgramsFromUnits();
        *image = m_data;
    }
    for (const int32_t row : kTransientUiRows)
        image->interfaceState[row] = 0;
    image->header = MakeHeader(kKindBankChunk, static_cast<int32_t>(kImageSize));
    for (BankRecord& bank : image->banks)
    {
        std::memset(&bank.header, 0, sizeof bank.header);
        for (ProgramRecord& program : bank.programs)
            std::memset(&program.header, 0, sizeof program.header);
    }
    std::memset(&image->global.header, 0, sizeof image->global.header);
    std::memset(&image->global.controllerMap.header, 0, sizeof image->global.controllerMap.header);

    {
        ChunkLock lock;
        if (lock.Locked())
        {
            uint8_t* buffer = GetChunkBuffer();
            z_stream stream{};
            if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK)
            {
                stream.next_in = Bytes(*image) + kHeaderSize;
                stream.avail_in = static_cast<uInt>(kBodySize);
                stream.next_out = buffer;
                stream.avail_out = static_cast<uInt>(kChunkBufferSize);
                const int result = deflate(&stream, Z_FINISH);
                const std::size_t length = stream.total_out;
                const bool ended = deflateEnd(&stream) == Z_OK && result == Z_STREAM_END;
                if (ended)
                {
                    try
                    {
                        const std::size_t size = kHeaderSize + length;
                        if (m_chunkOut.capacity() < size)
                            m_chunkOut.reserve(length + kChunkOutSlack);
                        m_chunkOut.resize(size);
                        DataFileHeader header = image->header;
                        header.size = static_cast<int32_t>(size - 8);
                        header.flags |= kHeaderFlagDeflated;
                        std::memcpy(m_chunkOut.data(), &header, kHeaderSize);
                        std::memcpy(m_chunkOut.data() + kHeaderSize, buffer, length);
                        *data = m_chunkOut.data();
                        return static_cast<VstInt32>(size);
                    }
                    catch (const std::bad_alloc&)
                    {
                        // The image itself goes out below.
                    }
                }
            }
        }
    }

    // Compression failed: the image uncompressed, kept until the next call.
    try
    {
        m_chunkOut.assign(Bytes(*image), Bytes(*image) + kImageSize);
    }
    catch (const std::bad_alloc&)
    {
        m_chunkOut.clear();
        return 0;
    }
    *data = m_chunkOut.data();
    return static_cast<VstInt32>(kImageSize);
}

// ---- setChunk ----------------------------------------------------------------

int32_t CVQ6Vst::SetChunkData(const void* data, VstInt32 size, bool isPreset, bool verifyOnly,
                              SizeQuestion question)
{
    if (!verifyOnly)
        EditorLink().ReleaseInputFocus();
    if (!data || size < static_cast<VstInt32>(kHeaderSize))
        return 0;
    DataFileHeader header;
    std::memcpy(&header, data, sizeof header);

    if (isPreset)
    {
        if (size != static_cast<VstInt32>(sizeof(ProgramRecord)) ||
            !VerifyHeader(header, RecordKind::ProgramChunk, SizeQuestion::Reject))
            return 0;
        if (verifyOnly)
        {
            ProgramRecord record;
            std::memcpy(&record, data, sizeof record);
            return IsProgramRecordSound(record) ? 1 : 0;
        }
        return ApplyProgramData(data, sizeof(ProgramRecord)) ? 1 : 0;
    }

    std::unique_ptr<AllDataRecord> image(new (std::nothrow) AllDataRecord);
    if (!image)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (header.flags & kHeaderFlagDeflated)
    {
        // The header names the chunk's size; the body must inflate to
        // exactly one image, with nothing after the stream.
        if (size <= static_cast<VstInt32>(kHeaderSize) || header.size != size - 8)
            return 0;
        // Inflated straight into the new image, which is this call's own:
        // no shared buffer, no lock and no second copy of the body. One
        // byte of room beyond the body tells a longer stream from an exact
        // one.
        uint8_t spare = 0;
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return 0;
        stream.next_in = const_cast<Bytef*>(bytes + kHeaderSize);
        stream.avail_in = static_cast<uInt>(size - static_cast<VstInt32>(kHeaderSize));
        stream.next_out = Bytes(*image) + kHeaderSize;
        stream.avail_out = static_cast<uInt>(kBodySize);
        int result = inflate(&stream, Z_FINISH);
        if (result == Z_BUF_ERROR && stream.avail_out == 0)
        {
            // The body is full; the stream must end here.
            stream.next_out = &spare;
            stream.avail_out = 1;
            result = inflate(&stream, Z_FINISH);
        }
        const bool whole = result == Z_STREAM_END && stream.total_out == kBodySize && stream.avail_in == 0;
        inflateEnd(&stream);
        if (!whole)
            return 0;
        header.flags &= ~kHeaderFlagDeflated;
        header.size = static_cast<int32_t>(kBodySize + kHeaderSize - 8);
        image->header = header;
    }
    else
    {
        if (size != static_cast<VstInt32>(kImageSize))
            return 0;
        std::memcpy(image.get(), data, kImageSize);
    }

    // The host's chunks refuse an image of another size quietly; the user's
    // own load of a bank file asks (see LoadDataRecord).
    if (!CheckAllDataRecord(*image) || !VerifyImageSize(image->header, RecordKind::BankChunk, verifyOnly, question))
        return 0;
    if (verifyOnly)
        return 1;
    ApplyAllData(*image);
    return 1;
}

void CVQ6Vst::ApplyAllData(const AllDataRecord& record)
{
    InstanceLock lock(*this);
    IVQ6EditorLink& link = EditorLink();
    // The editor's page and the browser stay as they are.
    const int8_t mode = m_data.interfaceState[kUiMode];
    const int8_t browser = m_data.interfaceState[kUiBrowser];

    m_data = record;
    // The image keeps the program number it came with; the host's program
    // stays within the library this machine has.
    curProgram = m_data.currentProgram < numPrograms ? m_data.currentProgram : numPrograms - 1;
    if (curProgram < 0)
        curProgram = 0;
    m_bSoundSelected = true;
    // The image's program number is the host's; the edit buffer came with
    // the image, not from that sound's file.
    m_bEditFromSound = false;
    for (const int32_t row : kTransientUiRows)
        m_data.interfaceState[row] = 0;
    m_bComparePending = false;
    std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
    m_bChordEdited = false;

    AllSoundOff();
    ApplyEditBuffer();
    SetModified(!IsEditBufferUnchanged());
    // The effect units' controller sources follow the loaded global data.
    for (int32_t row = 6; row < 14; ++row)
        OnParameterChanged(kParamGlobal, row, GetParamStep(kParamGlobal, row, m_data.global.params[row]));

    m_data.interfaceState[kUiMode] = mode;
    m_data.interfaceState[kUiBrowser] = browser;
    SetUiState(kUiMode, mode, false);
    SetUiState(kUiBrowser, browser, false);
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);

    if (m_data.global.options[3] != 0)
        SetControllerAssignMode(true);
    SetEffect1Switch(m_data.global.switches[kSwitchEffect1] != 0);
    SetEffect2Switch(m_data.global.switches[kSwitchEffect2] != 0);
    link.UpdateBrowserPage();
    link.UpdateAllLayers();
}

}  // namespace VQ6
