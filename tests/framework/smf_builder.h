// Builds Standard MIDI File images in tests: a header chunk and one track.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace brevilon::test {

using Bytes = std::vector<uint8_t>;

inline void AppendVarLen(Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

inline void AppendBigEndian(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class SmfBuilder
{
public:
    SmfBuilder& Division(uint16_t division)
    {
        division_ = division;
        return *this;
    }
    // A delta time followed by the event's bytes as they stand.
    SmfBuilder& Event(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        AppendVarLen(track_, delta);
        track_.insert(track_.end(), bytes);
        return *this;
    }
    SmfBuilder& Meta(uint32_t delta, uint8_t type, const Bytes& data)
    {
        AppendVarLen(track_, delta);
        track_.push_back(0xFF);
        track_.push_back(type);
        AppendVarLen(track_, static_cast<uint32_t>(data.size()));
        track_.insert(track_.end(), data.begin(), data.end());
        return *this;
    }
    SmfBuilder& Tempo(uint32_t delta, uint32_t usPerQuarter)
    {
        Bytes data;
        AppendBigEndian(data, usPerQuarter, 3);
        return Meta(delta, 0x51, data);
    }
    SmfBuilder& Name(const std::string& name) { return Meta(0, 0x03, Bytes(name.begin(), name.end())); }
    SmfBuilder& SysEx(uint32_t delta, const Bytes& data)
    {
        AppendVarLen(track_, delta);
        track_.push_back(0xF0);
        AppendVarLen(track_, static_cast<uint32_t>(data.size()));
        track_.insert(track_.end(), data.begin(), data.end());
        return *this;
    }
    SmfBuilder& End(uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
    // Bytes appended to the track as they stand (for malformed tracks).
    SmfBuilder& Raw(std::initializer_list<uint8_t> bytes)
    {
        track_.insert(track_.end(), bytes);
        return *this;
    }

    const Bytes& Track() const { return track_; }

    // The file with the track's true length.
    Bytes File() const { return FileWithTrackLength(static_cast<uint32_t>(track_.size())); }
    // The file with whatever length the track header should state.
    Bytes FileWithTrackLength(uint32_t length) const
    {
        Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
        AppendBigEndian(out, division_, 2);
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        AppendBigEndian(out, length, 4);
        out.insert(out.end(), track_.begin(), track_.end());
        return out;
    }

private:
    uint16_t division_ = 480;
    Bytes track_;
};

}  // namespace brevilon::test
