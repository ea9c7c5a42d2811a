// Build-time generator of the audition phrases: reads the readable phrase
// text (resources/phrases/audition_phrases.txt) and writes every phrase as a
// Standard MIDI File (format 0, one track, 480 ticks per quarter note) under
// its file name into the output folder, plus a resource manifest that lists
// each file as resource "MIDI" 500 + phrase number.
//
// Usage: make_phrases <phrases.txt> <output folder> <manifest>
//
// The text, line by line ('#' at the start of a word starts a comment; blank
// lines are ignored):
//
//   phrase <n> <short name>      starts phrase n (0-91); the name must be the
//                                phrase's short name, so the text stays in
//                                step with the phrase table
//   beats <n>                    length in quarter notes; the phrase loops
//                                after it (4/4, so bars are 4 beats)
//   ch <1-3>                     MIDI channel of the lines that follow
//   vel <1-127>                  velocity of the notes that follow
//   gate <percent>               how much of its steps a note sounds (1-200)
//   grid <d>                     a step is a 1/d note: 1, 2, 4, 8, 12, 16, 24, 32
//   seq [@<beat>] <step> ...     steps from beat 0 (or the given beat):
//                                  C4 F#3 Bb2    a note, C4 = middle C (60)
//                                  C3+E3+G3      a chord
//                                  C4:120        with its own velocity
//                                  -             the notes before go on one step
//                                  .             a rest of one step
//                                  *<n>          (last) everything before, n times
//   seq+ <step> ...              goes on where the last seq line ended
//   cc <1|2|16|64> <beat> <value>
//   ramp <cc1|cc2|cc16|bend|pressure> <beat> <beat> <from> <to>
//                                a straight move, a value every 1/32 note;
//                                bend from -8192 to 8191
//   pedal <beat> <beat>          damper down at the first beat, up at the second
//
// Every phrase is checked: it has notes, they lie within 28-96, every note
// ends within the phrase, and a controller, the bend and the pressure are
// back at rest by the end (the phrase loops without a reset). Any mistake
// stops the build with the line number.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/VQ6AuditionPhrases.h"

namespace {

namespace fs = std::filesystem;
using namespace trov::z7163;

constexpr int32_t kTicks = kAuditionDivision;  // per quarter note
constexpr int32_t kRampStep = kTicks / 8;      // a 1/32 note

struct TableError
{
    int line;
    std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw TableError{line, message};
}

struct Event
{
    int64_t tick;
    int order;  // at one tick: note-offs, then controllers, then note-ons
    std::vector<uint8_t> bytes;
};

struct PhraseText
{
    int number = -1;
    int line = 0;
    int64_t length = 0;  // ticks
    std::vector<Event> events;
    // The last value of each moved controller (index 128 bend, 129 pressure).
    std::map<int, std::pair<int64_t, int>> lastValue;
};

std::string StripComment(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

std::vector<std::string> Words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

int ParseInt(int line, const std::string& s, int lo, int hi, const char* what)
{
    std::size_t used = 0;
    int v = 0;
    try
    {
        v = std::stoi(s, &used);
    }
    catch (const std::exception&)
    {
        Fail(line, std::string("not a number for ") + what + ": " + s);
    }
    if (used != s.size() || v < lo || v > hi)
        Fail(line, std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + ": " + s);
    return v;
}

// A beat as a number of quarter notes ("3", "2.5", "1/3" is not taken).
int64_t ParseBeat(int line, const std::string& s)
{
    std::size_t used = 0;
    double v = 0;
    try
    {
        v = std::stod(s, &used);
    }
    catch (const std::exception&)
    {
        Fail(line, "not a beat: " + s);
    }
    if (used != s.size() || v < 0 || v > 64)
        Fail(line, "a beat from 0 to 64 was expected: " + s);
    const double ticks = v * kTicks;
    if (ticks != static_cast<double>(static_cast<int64_t>(ticks)))
        Fail(line, "the beat does not fall on a tick: " + s);
    return static_cast<int64_t>(ticks);
}

// "C4" = 60, "F#3", "Bb2", "E1" = 28.
int ParseNote(int line, const std::string& s)
{
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G')
        Fail(line, "not a note: " + s);
    int pc = kPitch[s[0] - 'A'];
    std::size_t pos = 1;
    if (s[pos] == '#')
        ++pc, ++pos;
    else if (s[pos] == 'b')
        --pc, ++pos;
    const int octave = ParseInt(line, s.substr(pos), -1, 9, "an octave");
    const int note = (octave + 1) * 12 + pc;
    if (note < kAuditionLowestNote || note > kAuditionHighestNote)
        Fail(line, "the note " + s + " lies outside E1 to C7 (28 to 96)");
    return note;
}

struct Voice
{
    int channel = 0;
    int velocity = 100;
    int gate = 90;
    int64_t step = kTicks / 4;
    int64_t cursor = 0;
};

void AddNote(PhraseText& p, int line, const Voice& v, int note, int velocity, int64_t start, int64_t steps)
{
    int64_t length = steps * v.step * v.gate / 100;
    if (length < 1)
        length = 1;
    if (start >= p.length)
        Fail(line, "a note starts after the end of the phrase");
    const int64_t end = std::min(start + length, p.length);
    p.events.push_back({start, 2, {static_cast<uint8_t>(0x90 | v.channel), static_cast<uint8_t>(note),
                                   static_cast<uint8_t>(velocity)}});
    p.events.push_back({end, 0, {static_cast<uint8_t>(0x80 | v.channel), static_cast<uint8_t>(note), 64}});
}

void ParseSeq(PhraseText& p, int line, Voice& v, std::vector<std::string> steps, bool carryOn)
{
    if (!carryOn)
    {
        v.cursor = 0;
        if (!steps.empty() && steps.front()[0] == '@')
        {
            v.cursor = ParseBeat(line, steps.front().substr(1));
            steps.erase(steps.begin());
        }
    }
    int repeat = 1;
    if (!steps.empty() && steps.back()[0] == '*')
    {
        repeat = ParseInt(line, steps.back().substr(1), 1, 64, "a repeat count");
        steps.pop_back();
    }
    if (steps.empty())
        Fail(line, "a seq line without steps");
    for (int r = 0; r < repeat; ++r)
    {
        // The notes waiting for their length: note, velocity, start.
        struct Held
        {
            int note;
            int velocity;
        };
        std::vector<Held> held;
        int64_t heldStart = 0, heldSteps = 0;
        auto flush = [&] {
            for (const Held& h : held)
                AddNote(p, line, v, h.note, h.velocity, heldStart, heldSteps);
            held.clear();
        };
        for (const std::string& s : steps)
        {
            if (s == "-")
            {
                if (held.empty())
                    Fail(line, "'-' with no note before it");
                ++heldSteps;
            }
            else if (s == ".")
            {
                flush();
            }
            else
            {
                flush();
                std::string notes = s;
                int velocity = v.velocity;
                if (const auto colon = s.find(':'); colon != std::string::npos)
                {
                    notes = s.substr(0, colon);
                    velocity = ParseInt(line, s.substr(colon + 1), 1, 127, "a velocity");
                }
                std::istringstream in(notes);
                for (std::string n; std::getline(in, n, '+');)
                    held.push_back({ParseNote(line, n), velocity});
                heldStart = v.cursor;
                heldSteps = 1;
            }
            v.cursor += v.step;
        }
        flush();
    }
}

void SetController(PhraseText& p, int line, int channel, int kind, int64_t tick, int value)
{
    if (tick > p.length)
        Fail(line, "a controller moves after the end of the phrase");
    std::vector<uint8_t> bytes;
    if (kind == 128)
    {
        const int v = value + 8192;
        bytes = {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(v & 0x7F), static_cast<uint8_t>(v >> 7)};
    }
    else if (kind == 129)
        bytes = {static_cast<uint8_t>(0xD0 | channel), static_cast<uint8_t>(value)};
    else
        bytes = {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(kind), static_cast<uint8_t>(value)};
    // A move at the very end counts as the last thing before the loop.
    const int64_t at = std::min(tick, p.length);
    p.events.push_back({at, 1, bytes});
    auto& last = p.lastValue[kind * 16 + channel];
    if (at >= last.first)
        last = {at, value};
}

int ControllerKind(int line, const std::string& s)
{
    if (s == "bend")
        return 128;
    if (s == "pressure")
        return 129;
    if (s == "cc1" || s == "cc2" || s == "cc16")
        return std::stoi(s.substr(2));
    Fail(line, "ramps move cc1, cc2, cc16, bend or pressure, not " + s);
}

int RangeOf(int line, int kind, const std::string& s)
{
    if (kind == 128)
        return ParseInt(line, s, -8192, 8191, "a bend");
    return ParseInt(line, s, 0, 127, "a controller value");
}

void Finish(const PhraseText& p)
{
    if (p.length <= 0)
        Fail(p.line, "the phrase has no length (beats)");
    bool anyNote = false;
    for (const Event& e : p.events)
        anyNote = anyNote || (e.bytes[0] & 0xF0) == 0x90;
    if (!anyNote)
        Fail(p.line, "the phrase has no notes");
    // A note does not start again on its channel while it still sounds.
    std::vector<const Event*> notes;
    for (const Event& e : p.events)
        if ((e.bytes[0] & 0xE0) == 0x80)
            notes.push_back(&e);
    std::stable_sort(notes.begin(), notes.end(), [](const Event* a, const Event* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->order < b->order;
    });
    std::map<int, int> held;
    for (const Event* e : notes)
    {
        const int key = (e->bytes[0] & 0x0F) * 128 + e->bytes[1];
        if ((e->bytes[0] & 0xF0) == 0x90 && held[key]++ > 0)
            Fail(p.line, "a note starts again on its channel while it still sounds");
        if ((e->bytes[0] & 0xF0) == 0x80)
            --held[key];
    }
    for (const auto& [key, last] : p.lastValue)
    {
        const int kind = key / 16;
        if (last.second != 0)
            Fail(p.line, "the phrase ends with " +
                             std::string(kind == 128 ? "the bend" : kind == 129 ? "the pressure" : "a controller") +
                             " away from rest");
    }
}

std::vector<PhraseText> ReadText(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<PhraseText> phrases;
    Voice voice;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw))
    {
        ++line;
        const std::vector<std::string> w = Words(StripComment(raw));
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "phrase")
        {
            if (w.size() < 3)
                Fail(line, "phrase <number> <short name>");
            if (!phrases.empty())
                Finish(phrases.back());
            PhraseText p;
            p.number = ParseInt(line, w[1], 0, kAuditionPhraseCount - 1, "a phrase number");
            p.line = line;
            if (p.number != static_cast<int>(phrases.size()))
                Fail(line, "phrases must come in order; expected phrase " + std::to_string(phrases.size()));
            std::string name;
            for (std::size_t i = 2; i < w.size(); ++i)
                name += (i > 2 ? " " : "") + w[i];
            if (name != GetAuditionPhraseShortName(p.number))
                Fail(line, "phrase " + w[1] + " is \"" + GetAuditionPhraseShortName(p.number) + "\", not \"" + name +
                               "\"");
            phrases.push_back(std::move(p));
            voice = Voice{};
            continue;
        }
        if (phrases.empty())
            Fail(line, "'" + key + "' before the first phrase");
        PhraseText& p = phrases.back();
        auto need = [&](std::size_t n) {
            if (w.size() != n)
                Fail(line, "'" + key + "' takes " + std::to_string(n - 1) + " values");
        };
        if (key == "beats")
        {
            need(2);
            if (!p.events.empty())
                Fail(line, "the length comes before the notes");
            p.length = ParseBeat(line, w[1]);
        }
        else if (key == "ch")
        {
            need(2);
            voice.channel = ParseInt(line, w[1], 1, 3, "a channel") - 1;
        }
        else if (key == "vel")
        {
            need(2);
            voice.velocity = ParseInt(line, w[1], 1, 127, "a velocity");
        }
        else if (key == "gate")
        {
            need(2);
            voice.gate = ParseInt(line, w[1], 1, 200, "a gate");
        }
        else if (key == "grid")
        {
            need(2);
            const int d = ParseInt(line, w[1], 1, 32, "a grid");
            if (d != 1 && d != 2 && d != 4 && d != 8 && d != 12 && d != 16 && d != 24 && d != 32)
                Fail(line, "the grid is 1, 2, 4, 8, 12, 16, 24 or 32");
            voice.step = kTicks * 4 / d;
        }
        else if (key == "seq" || key == "seq+")
        {
            if (p.length <= 0)
                Fail(line, "give the length (beats) before the notes");
            ParseSeq(p, line, voice, {w.begin() + 1, w.end()}, key == "seq+");
        }
        else if (key == "cc")
        {
            need(4);
            const int cc = ParseInt(line, w[1], 1, 64, "a controller");
            if (cc != 1 && cc != 2 && cc != 16 && cc != 64)
                Fail(line, "the phrases use the controllers 1, 2, 16 and 64");
            SetController(p, line, voice.channel, cc, ParseBeat(line, w[2]), ParseInt(line, w[3], 0, 127, "a value"));
        }
        else if (key == "pedal")
        {
            need(3);
            SetController(p, line, voice.channel, 64, ParseBeat(line, w[1]), 127);
            SetController(p, line, voice.channel, 64, ParseBeat(line, w[2]), 0);
        }
        else if (key == "ramp")
        {
            need(6);
            const int kind = ControllerKind(line, w[1]);
            const int64_t t0 = ParseBeat(line, w[2]), t1 = ParseBeat(line, w[3]);
            const int v0 = RangeOf(line, kind, w[4]), v1 = RangeOf(line, kind, w[5]);
            if (t1 <= t0)
                Fail(line, "a ramp ends after it starts");
            int previous = v0 - 1;
            for (int64_t t = t0;; t += kRampStep)
            {
                const int64_t at = std::min(t, t1);
                const int v = static_cast<int>(v0 + (v1 - v0) * static_cast<double>(at - t0) / static_cast<double>(t1 - t0));
                if (v != previous)
                    SetController(p, line, voice.channel, kind, at, v);
                previous = v;
                if (at == t1)
                    break;
            }
        }
        else
            Fail(line, "unknown word '" + key + "'");
    }
    if (!phrases.empty())
        Finish(phrases.back());
    if (static_cast<int>(phrases.size()) != kAuditionPhraseCount)
        Fail(line, "the text holds " + std::to_string(phrases.size()) + " phrases, not " +
                       std::to_string(kAuditionPhraseCount));
    return phrases;
}

void PutVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[4];
    int n = 0;
    do
    {
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v && n < 4);
    while (n > 0)
    {
        --n;
        out.push_back(static_cast<uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
    }
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> MakeFile(PhraseText p)
{
    std::stable_sort(p.events.begin(), p.events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> track;
    // The track name: the short name.
    const std::string name = GetAuditionPhraseShortName(p.number);
    track.push_back(0);
    track.insert(track.end(), {0xFF, 0x03});
    PutVarLen(track, static_cast<uint32_t>(name.size()));
    track.insert(track.end(), name.begin(), name.end());
    // 4/4.
    track.insert(track.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    int64_t now = 0;
    for (const Event& e : p.events)
    {
        PutVarLen(track, static_cast<uint32_t>(e.tick - now));
        now = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    PutVarLen(track, static_cast<uint32_t>(p.length - now));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                 static_cast<uint8_t>(kTicks >> 8), static_cast<uint8_t>(kTicks & 0xFF)};
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put32(file, static_cast<uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: make_phrases <phrases.txt> <output folder> <manifest>\n";
        return 2;
    }
    try
    {
        const std::vector<PhraseText> phrases = ReadText(argv[1]);
        const fs::path out = fs::absolute(argv[2]);
        fs::remove_all(out);
        fs::create_directories(out);
        std::ostringstream manifest;
        manifest << "# The audition phrases, written by make_phrases.\n";
        for (const PhraseText& p : phrases)
        {
            const AuditionPhraseRecord* record = GetAuditionPhraseRecord(p.number);
            const fs::path file = out / record->fileName;
            const std::vector<uint8_t> bytes = MakeFile(p);
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!f)
                throw std::runtime_error("cannot write " + file.string());
            manifest << kAuditionResourceTypeName << "\t#" << record->resourceId << "\t" << file.string() << "\n";
        }
        std::ofstream m(argv[3], std::ios::trunc);
        m << manifest.str();
        if (!m)
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
    }
    catch (const TableError& e)
    {
        std::cerr << argv[1] << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "make_phrases: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
