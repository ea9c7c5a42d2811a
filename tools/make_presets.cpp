// Build-time generator of the factory preset library: reads the readable
// preset table (resources/presets/factory_presets.txt) and writes one
// program file (".vq6prog", a 1440-byte program record) per program into
// <output>/<bank>/<name>.vq6prog, plus the template program
// <output>/Template/Init Program.vq6prog.
//
// Usage: make_presets <table.txt> <effect default bank.fxb> <output folder> <stamp file>
//        make_presets --factory <table.txt> <effect default bank.fxb> <output folder> <manifest>
//
// With --factory the table holds the library's factory programs, in their
// resource order: each becomes an fxp image (a program chunk with data
// version 0x01000000 behind the fxp header) <output>/factory_<id>.fxp, and
// the manifest lists them as resources "AFxP" 300 onwards.
//
// The table, line by line ('#' at the start of a word starts a comment
// outside quotes; blank lines are ignored; names are in double quotes):
//
//   bank "<name>"                 the bank folder the programs below go into
//   program "<name>" <tag>        starts a program from the template program;
//                                 the tag is a short tag name ("Lead", "Pad",
//                                 "No tag" as NoTag); the name is the file name
//                                 too, so at most 17 characters and no '/'
//   info "<text>"                 the program's "Type" text (at most 24 characters)
//   <parameter name> = <value>    a program parameter by its name as the host
//                                 shows it ("VCF Cutoff", "VCO 2 Semitone"),
//                                 or an extra value ("Audition Riff"); the value
//                                 in display units ("VCF Cutoff = 4.5",
//                                 "VCO 2 Tune = -7" cents, "Panpot = L20") or
//                                 as one of the row's value names ("SAW", "ON",
//                                 "+07", "MG 1 (+-)"), case ignored
//   chord = <note> ...            the chord memory: notes as C4, F#3 or MIDI
//                                 numbers, all at full velocity
//   fx1 = "<effect program>" [mix=<percent>] [off]
//   fx2 = ...                     an effect slot takes the named program of
//                                 the effect unit's default bank (in the
//                                 current record layout), optionally with
//                                 another dry/wet mix or switched off
//   end                           ends the program
//
// Any mistake stops the build with the line number.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "effects/unit/fx_preset_format.h"
#include "effects/unit/fx_program.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6Vst.h"

namespace {

using namespace VQ6;
using trov::z7163::FxBankChunk;
using trov::z7163::FxProgram;
namespace fs = std::filesystem;

constexpr int32_t kFxParamPower = 0;          // 0 on, 1 off
constexpr int32_t kFxParamMix = 1;            // dry/wet, 0..100 %
constexpr int32_t kFxParamEffectType = 15;
constexpr float kFxTypeIndexRescale = 0.9047619f;  // index / 19 to index / 21
constexpr const char* kAuthor = "Brevilon Factory";

struct TableError
{
    int line;
    std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw TableError{line, message};
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Removes a comment: a '#' that starts a word outside quotes.
std::string StripComment(const std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// Reads a quoted text at pos (after blanks); pos moves past it.
std::string TakeQuoted(int lineNo, const std::string& s, std::size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    if (pos >= s.size() || s[pos] != '"')
        Fail(lineNo, "a text in double quotes was expected");
    const auto close = s.find('"', pos + 1);
    if (close == std::string::npos)
        Fail(lineNo, "the text has no closing quote");
    std::string text = s.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    return text;
}

// ---- the effect unit's default bank ---------------------------------------------

std::map<std::string, FxProgram> ReadEffectBank(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < static_cast<std::size_t>(trov::z7163::kFxbHeaderSize) + sizeof(FxBankChunk))
        throw std::runtime_error("the effect bank " + path + " is too short");
    FxBankChunk bank;
    std::memcpy(&bank, bytes.data() + trov::z7163::kFxbHeaderSize, sizeof bank);
    std::map<std::string, FxProgram> programs;
    for (FxProgram program : bank.programs)
    {
        program.name[sizeof program.name - 1] = 0;
        // The bank is stored in the older layout the unit upgrades on load;
        // program records carry the current one.
        if (static_cast<uint32_t>(program.version) < static_cast<uint32_t>(trov::z7163::kFxVersionTypeIndex21))
            program.params[kFxParamEffectType] *= kFxTypeIndexRescale;
        program.version = trov::z7163::kFxVersion;
        programs.emplace(program.name, program);
    }
    return programs;
}

// ---- values -------------------------------------------------------------------------

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(value);
}

// The stored value of a row for a display text: a value name, or a number
// in the row's display units; on the row's step grid.
float StoredValue(int lineNo, int32_t type, const ParamInfo& row, const std::string& text)
{
    float x = 0.0f;
    bool found = false;
    if (row.names && row.count > 1)
    {
        for (int32_t i = 0; i < row.count && !found; ++i)
        {
            if (Lower(Trim(row.names[i])) == Lower(text))
            {
                x = static_cast<float>(i) / static_cast<float>(row.count - 1);
                found = true;
            }
        }
    }
    if (!found)
    {
        double v = 0.0;
        if (!ParseNumber(text, v))
            Fail(lineNo, "\"" + text + "\" is neither a number nor a value of " + row.name);
        if (v < row.minimum - 1e-6 || v > row.maximum + 1e-6 || row.maximum <= row.minimum)
            Fail(lineNo, text + " lies outside the range of " + row.name);
        x = static_cast<float>((v - row.minimum) / (row.maximum - row.minimum));
    }
    if (type == kParamExtra)
        return x;
    return ParamValueFromStep(type, row, ParamStepFromValue(type, row, x));
}

int NoteNumber(int lineNo, const std::string& text)
{
    double number = 0.0;
    if (ParseNumber(text, number))
    {
        if (number < 0 || number > 127 || number != std::floor(number))
            Fail(lineNo, "note " + text + " is outside 0..127");
        return static_cast<int>(number);
    }
    static const char* const kNames[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
    const std::string lower = Lower(text);
    for (int pc = 11; pc >= 0; --pc)
    {
        const std::size_t n = std::strlen(kNames[pc]);
        if (lower.compare(0, n, kNames[pc]) == 0 && lower.size() > n)
        {
            double octave = 0.0;
            if (ParseNumber(lower.substr(n), octave) && octave == std::floor(octave))
            {
                const int note = static_cast<int>(octave + 1) * 12 + pc;  // C4 = 60
                if (note >= 0 && note <= 127)
                    return note;
            }
        }
    }
    Fail(lineNo, "\"" + text + "\" is no note");
}

int32_t TagByShortName(int lineNo, const std::string& text)
{
    if (Lower(text) == "notag")
        return kNoProgramTag;
    for (int32_t position = 0; position < GetProgramTagCount(); ++position)
        if (Lower(GetProgramTagShortName(position)) == Lower(text))
            return GetProgramTagId(position);
    Fail(lineNo, "\"" + text + "\" is no tag");
}

// The row of a parameter name: a program parameter, else an extra value.
bool FindRow(const std::string& name, int32_t& type, int32_t& index)
{
    for (int32_t t : {static_cast<int32_t>(kParamProgram), static_cast<int32_t>(kParamExtra)})
    {
        for (int32_t i = 0; i < ParamTypeSize(t); ++i)
        {
            const ParamInfo* row = FindParamInfo(t, i);
            if (row && row->kind != kKindEmpty && row->name[0] && Lower(row->name) == Lower(name))
            {
                type = t;
                index = i;
                return true;
            }
        }
    }
    return false;
}

// ---- the table ----------------------------------------------------------------------

struct Program
{
    std::string bank;
    ProgramRecord record;
    int line;
};

void SetEffect(int lineNo, const std::map<std::string, FxProgram>& effects, const std::string& value,
               FxProgram& slot)
{
    std::size_t pos = 0;
    const std::string name = TakeQuoted(lineNo, value, pos);
    const auto it = effects.find(name);
    if (it == effects.end())
        Fail(lineNo, "the effect bank has no program \"" + name + "\"");
    slot = it->second;
    std::istringstream rest(value.substr(pos));
    std::string option;
    while (rest >> option)
    {
        double mix = 0.0;
        if (option == "off")
            slot.params[kFxParamPower] = 1.0f;
        else if (option.rfind("mix=", 0) == 0 && ParseNumber(option.substr(4), mix) && mix >= 0 && mix <= 100)
            slot.params[kFxParamMix] = static_cast<float>(mix / 100.0);
        else
            Fail(lineNo, "unknown effect option " + option);
    }
}

std::vector<Program> ReadTable(const std::string& path, const std::map<std::string, FxProgram>& effects)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<Program> programs;
    std::string bank;
    Program* current = nullptr;
    std::set<std::string> seenParams;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw))
    {
        ++lineNo;
        const std::string line = Trim(StripComment(raw));
        if (line.empty())
            continue;
        std::size_t pos = 0;
        const std::string word = line.substr(0, line.find_first_of(" \t="));
        if (word == "bank")
        {
            if (current)
                Fail(lineNo, "bank inside a program");
            pos = 4;
            bank = TakeQuoted(lineNo, line, pos);
            if (bank.empty() || bank.find('/') != std::string::npos || bank == "Template")
                Fail(lineNo, "a bank name must be a plain folder name");
        }
        else if (word == "program")
        {
            if (current)
                Fail(lineNo, "program inside a program (missing end?)");
            if (bank.empty())
                Fail(lineNo, "program before any bank");
            pos = 7;
            const std::string name = TakeQuoted(lineNo, line, pos);
            if (name.empty() || name.size() > static_cast<std::size_t>(kProgramNameMaxChars) ||
                name.find('/') != std::string::npos)
                Fail(lineNo, "a program name has 1 to 17 characters and no '/'");
            for (const Program& p : programs)
                if (p.bank == bank && Lower(reinterpret_cast<const char*>(p.record.name)) == Lower(name))
                    Fail(lineNo, "a second program named \"" + name + "\" in bank " + bank);
            programs.push_back({bank, {}, lineNo});
            current = &programs.back();
            ProgramRecord& r = current->record;
            InitProgramRecord(r);
            r.header = MakeHeader(kKindProgram, sizeof r);
            SetRecordText(r.name, sizeof r.name, kProgramNameMaxChars, name.c_str());
            SetRecordText(r.info1, sizeof r.info1, kInfoTextMaxChars, kAuthor);
            r.tag = TagByShortName(lineNo, Trim(line.substr(pos)));
            seenParams.clear();
        }
        else if (word == "end")
        {
            if (!current)
                Fail(lineNo, "end outside a program");
            current = nullptr;
        }
        else
        {
            if (!current)
                Fail(lineNo, "a value outside a program");
            ProgramRecord& r = current->record;
            if (word == "info")
            {
                pos = 4;
                const std::string text = TakeQuoted(lineNo, line, pos);
                if (text.size() > static_cast<std::size_t>(kInfoTextMaxChars))
                    Fail(lineNo, "an info text has at most 24 characters");
                SetRecordText(r.info2, sizeof r.info2, kInfoTextMaxChars, text.c_str());
                continue;
            }
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                Fail(lineNo, "expected <name> = <value>");
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            if (!seenParams.insert(Lower(key)).second)
                Fail(lineNo, key + " is set twice");
            if (Lower(key) == "chord")
            {
                std::memset(r.chord, 0, sizeof r.chord);
                std::istringstream notes(value);
                std::string note;
                int count = 0;
                while (notes >> note)
                {
                    r.chord[NoteNumber(lineNo, note)] = 127;
                    ++count;
                }
                if (count == 0)
                    Fail(lineNo, "a chord needs notes");
            }
            else if (Lower(key) == "fx1" || Lower(key) == "fx2")
                SetEffect(lineNo, effects, value, r.fx[key.back() - '1']);
            else
            {
                int32_t type = 0;
                int32_t index = 0;
                if (!FindRow(key, type, index))
                    Fail(lineNo, "no parameter is named \"" + key + "\"");
                const float stored = StoredValue(lineNo, type, *FindParamInfo(type, index), value);
                if (type == kParamExtra)
                {
                    const ParamInfo& row = *FindParamInfo(type, index);
                    r.extra[index] = static_cast<int32_t>(std::lround(row.minimum + stored * (row.maximum - row.minimum)));
                }
                else
                    r.params[index] = stored;
            }
        }
    }
    if (current)
        Fail(lineNo, "the last program has no end");
    return programs;
}

bool WriteFile(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

// The factory programs as fxp images and their resource manifest.
int MakeFactoryPrograms(char** argv)
{
    constexpr int32_t kFactoryChunkVersion = 0x01000000;
    try
    {
        const auto effects = ReadEffectBank(argv[3]);
        const std::vector<Program> programs = ReadTable(argv[2], effects);
        if (programs.size() != static_cast<std::size_t>(CVQ6Vst::kNumFactoryPrograms))
            throw std::runtime_error("the factory table must hold exactly " +
                                     std::to_string(CVQ6Vst::kNumFactoryPrograms) + " programs");
        const fs::path out = argv[4];
        fs::remove_all(out);
        fs::create_directories(out);
        std::ostringstream manifest;
        int32_t id = CVQ6Vst::kFirstFactoryProgramId;
        for (const Program& p : programs)
        {
            ProgramRecord chunk = p.record;
            chunk.header = MakeHeader(kKindProgramChunk, sizeof chunk);
            chunk.header.version = kFactoryChunkVersion;
            chunk.header.version2 = kFactoryChunkVersion;
            static uint8_t image[CVQ6Vst::kFxpImageSize];
            CVQ6Vst::BuildFxpImage(chunk, image);
            const fs::path file = out / ("factory_" + std::to_string(id) + ".fxp");
            if (!WriteFile(file, image, sizeof image))
                throw std::runtime_error("cannot write " + file.string());
            manifest << "AFxP\t#" << id << "\t" << fs::absolute(file).string() << "\n";
            ++id;
        }
        std::ofstream list(argv[5], std::ios::trunc);
        list << manifest.str();
        if (!list)
            throw std::runtime_error(std::string("cannot write ") + argv[5]);
    }
    catch (const TableError& e)
    {
        std::cerr << argv[2] << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "make_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--factory")
        return MakeFactoryPrograms(argv);
    if (argc != 5)
    {
        std::cerr << "usage: make_presets <table.txt> <effect bank.fxb> <output folder> <stamp file>\n";
        return 2;
    }
    try
    {
        const auto effects = ReadEffectBank(argv[2]);
        const std::vector<Program> programs = ReadTable(argv[1], effects);
        const fs::path out = argv[3];
        // Whatever an older table left behind goes.
        fs::remove_all(out);
        for (const Program& p : programs)
        {
            const fs::path folder = out / p.bank;
            fs::create_directories(folder);
            const std::string name = reinterpret_cast<const char*>(p.record.name);
            if (!WriteFile(folder / (name + ".vq6prog"), &p.record, sizeof p.record))
                throw std::runtime_error("cannot write " + (folder / name).string());
        }
        ProgramRecord init;
        InitProgramRecord(init);
        init.header = MakeHeader(kKindProgram, sizeof init);
        fs::create_directories(out / "Template");
        if (!WriteFile(out / "Template" / "Init Program.vq6prog", &init, sizeof init))
            throw std::runtime_error("cannot write the template program");
        std::ofstream stamp(argv[4], std::ios::trunc);
        stamp << programs.size() << " programs\n";
    }
    catch (const TableError& e)
    {
        std::cerr << argv[1] << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "make_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
