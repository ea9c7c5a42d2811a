// Build-time generator of the effect unit's default bank: reads the bank's
// readable table (resources/effects/default_bank.txt) and writes it as an
// fxb file, the form in which the plugin library carries it as a resource.
//
// Usage: make_fx_bank <table.txt> <output.fxb>
//
// The table, line by line ('#' starts a comment; blank lines are ignored):
//
//   common                        starts the rows of the common parameters
//   type <code> [name]            starts the rows of an effect type
//   <index> <key> <min> <max> <default>
//                                 a parameter whose plain value v runs from
//                                 min to max; it is stored as (v - min) / (max - min)
//   <index> <key> gain <default>  an input or output gain in dB (a level of
//                                 the 55-step gain table, -inf for silence)
//   <index> <key> source <default>
//                                 a Kinetra source: off gate1 gate1dmp gate2
//                                 gate2dmp note velocity aftertouch bend cc1
//                                 cc2 cc3 cc4
//   program <n> "<name>" <code> key=value ...
//                                 program n (0-127) of the bank, its name, its
//                                 type and the values that differ from the
//                                 rows' defaults; a value written @x is the
//                                 normalised x itself
//
// A type's rows may also redefine common parameters for that type. Every
// program's parameter 15 holds its type index / 19 and every record the
// version 0x01010900: the bank is stored in the layout from before the
// table of 21 types, which the unit upgrades on load. The Kinetra value
// parameters (6, 18, 22, 26, 30) hold the neutral 0.5.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "effects/unit/fx_preset_format.h"
#include "effects/unit/fx_program.h"
#include "effects/unit/fx_types.h"
#include "values/param_value.h"

namespace {

using namespace trov::z7163;

constexpr int32_t kFactoryVersion = 0x01010900;
constexpr int32_t kFactoryTypeSteps = 19;  // parameter 15 = index / 19
constexpr int32_t kParamEffectType = 15;
constexpr int32_t kKinetraValueParams[] = {6, 18, 22, 26, 30};
constexpr int32_t kGainSteps = 55;
const char* const kSourceNames[] = {"off",  "gate1",    "gate1dmp",   "gate2", "gate2dmp", "note", "velocity",
                                    "aftertouch", "bend", "cc1",   "cc2",      "cc3",  "cc4"};
constexpr int32_t kNumSources = static_cast<int32_t>(std::size(kSourceNames));

struct TableError
{
    int line;
    std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw TableError{line, message};
}

enum class Kind
{
    Range,
    Gain,
    Source,
};

struct Row
{
    int32_t index = 0;
    std::string key;
    Kind kind = Kind::Range;
    float min = 0.0f;
    float max = 1.0f;
    float normalisedDefault = 0.0f;
};

struct Section
{
    std::vector<Row> rows;

    const Row* Find(const std::string& key) const
    {
        for (const Row& r : rows)
            if (r.key == key)
                return &r;
        return nullptr;
    }
};

// The level in dB of gain step k (1-54): -56 to -36 in 4 dB steps, -34 to
// -24 in 2, -23 to -6 in 1, -5.5 to +6 in 0.5.
double GainStepDb(int32_t k)
{
    if (k <= 6)
        return -56.0 + 4.0 * (k - 1);
    if (k <= 12)
        return -34.0 + 2.0 * (k - 7);
    if (k <= 30)
        return -23.0 + (k - 13);
    return -5.5 + 0.5 * (k - 31);
}

std::optional<double> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The normalised value of `text` for a row.
float NormalisedValue(const Row& row, const std::string& text, int line)
{
    if (!text.empty() && text[0] == '@')
    {
        const std::optional<double> x = ParseNumber(text.substr(1));
        if (!x || *x < 0.0 || *x > 1.0)
            Fail(line, "normalised value of '" + row.key + "' is not a number from 0 to 1: " + text);
        return static_cast<float>(*x);
    }
    switch (row.kind)
    {
    case Kind::Gain:
    {
        if (text == "-inf")
            return 0.0f;
        const std::optional<double> db = ParseNumber(text);
        for (int32_t k = 1; db && k < kGainSteps; ++k)
            if (GainStepDb(k) == *db)
                return StepToNormalized(k, kGainSteps, 0);
        Fail(line, "'" + text + "' is no level of the gain table (key '" + row.key + "')");
    }
    case Kind::Source:
        for (int32_t s = 0; s < kNumSources; ++s)
            if (text == kSourceNames[s])
                return StepToNormalized(s, kNumSources, 0);
        Fail(line, "unknown Kinetra source '" + text + "' (key '" + row.key + "')");
    case Kind::Range:
        break;
    }
    const std::optional<double> v = ParseNumber(text);
    if (!v || *v < row.min || *v > row.max)
        Fail(line, "value of '" + row.key + "' is not a number from " + std::to_string(row.min) + " to " +
                       std::to_string(row.max) + ": " + text);
    return Normalize(static_cast<float>(*v), row.min, row.max);
}

// Splits a line into words; a double-quoted word keeps its blanks.
std::vector<std::string> Words(const std::string& line, int lineNo)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t')
        {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        if (line[i] == '"')
        {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                Fail(lineNo, "unterminated quote");
            words.push_back(line.substr(i, end - i + 1));
            i = end + 1;
            continue;
        }
        const size_t end = line.find_first_of(" \t#", i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return words;
}

int32_t ParseIndex(const std::string& text, int32_t lo, int32_t hi, int line, const char* what)
{
    const std::optional<double> v = ParseNumber(text);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        Fail(line, std::string(what) + " '" + text + "' is not a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi));
    return static_cast<int32_t>(*v);
}

int32_t ParseTypeCode(const std::string& text, int line)
{
    if (text.size() < 3 || text.size() > 4)
        Fail(line, "type code '" + text + "' has not 3 or 4 characters");
    char code[5] = "    ";
    std::memcpy(code, text.data(), text.size());
    const int32_t value = FxTypeCode(code);
    for (int32_t i = 0; i < kFxNumTypes; ++i)
        if (FxTypeTable[i].code == value)
        {
            if (i > kFactoryTypeSteps)
                Fail(line, "type '" + text + "' cannot be stored as index / 19");
            return value;
        }
    Fail(line, "unknown type code '" + text + "'");
}

int32_t TypeIndex(int32_t code)
{
    for (int32_t i = 0; i < kFxNumTypes; ++i)
        if (FxTypeTable[i].code == code)
            return i;
    return -1;
}

Row ParseRow(const std::vector<std::string>& w, int line)
{
    Row row;
    row.index = ParseIndex(w[0], 0, kFxNumParameters - 1, line, "parameter index");
    if (row.index == kParamEffectType)
        Fail(line, "parameter 15 follows the program's type");
    for (const int32_t live : kKinetraValueParams)
        if (row.index == live)
            Fail(line, "parameter " + w[0] + " is a live Kinetra value, not part of a program");
    if (w.size() < 4)
        Fail(line, "a parameter row needs an index, a key and its range or kind");
    row.key = w[1];
    if (w[2] == "gain" || w[2] == "source")
    {
        if (w.size() != 4)
            Fail(line, "a " + w[2] + " row is: <index> <key> " + w[2] + " <default>");
        row.kind = w[2] == "gain" ? Kind::Gain : Kind::Source;
        row.normalisedDefault = NormalisedValue(row, w[3], line);
        return row;
    }
    if (w.size() != 5)
        Fail(line, "a row is: <index> <key> <min> <max> <default>");
    const std::optional<double> lo = ParseNumber(w[2]);
    const std::optional<double> hi = ParseNumber(w[3]);
    if (!lo || !hi || !(*lo < *hi))
        Fail(line, "range of '" + row.key + "' is not two increasing numbers");
    row.min = static_cast<float>(*lo);
    row.max = static_cast<float>(*hi);
    row.normalisedDefault = NormalisedValue(row, w[4], line);
    return row;
}

struct Bank
{
    Section common;
    std::map<int32_t, Section> types;
    FxProgram programs[kFxNumPrograms] = {};
    bool defined[kFxNumPrograms] = {};
};

void ParseProgram(Bank& bank, const std::vector<std::string>& w, int line)
{
    if (w.size() < 4)
        Fail(line, "a program line is: program <n> \"<name>\" <type> key=value ...");
    const int32_t n = ParseIndex(w[1], 0, kFxNumPrograms - 1, line, "program number");
    if (bank.defined[n])
        Fail(line, "program " + w[1] + " is defined twice");
    const std::string& quoted = w[2];
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        Fail(line, "the program's name must be quoted");
    const std::string name = quoted.substr(1, quoted.size() - 2);
    if (name.empty() || name.size() >= static_cast<size_t>(kFxProgramNameSize))
        Fail(line, "a program name has 1 to 31 characters");
    const int32_t code = ParseTypeCode(w[3], line);
    const auto type = bank.types.find(code);
    if (type == bank.types.end() && code != kFxCodeNoEffect)
        Fail(line, "type '" + w[3] + "' has no rows in the table");
    const Section empty;
    const Section& rows = type == bank.types.end() ? empty : type->second;

    FxProgram& p = bank.programs[n];
    std::memcpy(p.name, name.data(), name.size());
    p.typeCode = code;
    p.version = kFactoryVersion;
    for (const Section* section : std::initializer_list<const Section*>{&bank.common, &rows})
        for (const Row& r : section->rows)
            p.params[r.index] = r.normalisedDefault;
    for (const int32_t live : kKinetraValueParams)
        p.params[live] = 0.5f;
    p.params[kParamEffectType] =
        static_cast<float>(TypeIndex(code)) / static_cast<float>(kFactoryTypeSteps);

    std::map<std::string, bool> seen;
    for (size_t i = 4; i < w.size(); ++i)
    {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0)
            Fail(line, "'" + w[i] + "' is not key=value");
        const std::string key = w[i].substr(0, eq);
        if (seen[key])
            Fail(line, "'" + key + "' is given twice");
        seen[key] = true;
        const Row* row = rows.Find(key);
        if (!row)
            row = bank.common.Find(key);
        if (!row)
            Fail(line, "type '" + w[3] + "' has no parameter '" + key + "'");
        p.params[row->index] = NormalisedValue(*row, w[i].substr(eq + 1), line);
    }
    bank.defined[n] = true;
}

Bank ParseTable(std::istream& in)
{
    Bank bank;
    Section* section = nullptr;
    std::string text;
    int line = 0;
    while (std::getline(in, text))
    {
        ++line;
        const std::vector<std::string> w = Words(text, line);
        if (w.empty())
            continue;
        if (w[0] == "common")
        {
            section = &bank.common;
        }
        else if (w[0] == "type")
        {
            if (w.size() < 2)
                Fail(line, "a type line is: type <code> [name]");
            const int32_t code = ParseTypeCode(w[1], line);
            if (bank.types.count(code))
                Fail(line, "type '" + w[1] + "' has rows twice");
            section = &bank.types[code];
        }
        else if (w[0] == "program")
        {
            section = nullptr;
            ParseProgram(bank, w, line);
        }
        else
        {
            if (!section)
                Fail(line, "a parameter row outside a common or type section");
            Row row = ParseRow(w, line);
            if (section->Find(row.key))
                Fail(line, "key '" + row.key + "' is defined twice in its section");
            for (const Row& other : section->rows)
                if (other.index == row.index)
                    Fail(line, "parameter " + w[0] + " is defined twice in its section");
            if (section != &bank.common)
            {
                // A common parameter is redefined under its common key.
                const Row* common = bank.common.Find(row.key);
                if ((row.index < kFxNumCommonParameters || common) && (!common || common->index != row.index))
                    Fail(line, "a type redefines a common parameter with the common row's index and key only");
            }
            section->rows.push_back(row);
        }
    }
    for (int32_t n = 0; n < kFxNumPrograms; ++n)
        if (!bank.defined[n])
            Fail(line, "program " + std::to_string(n) + " is missing");
    return bank;
}

// The fxb image of the bank: header, global block, programs, current
// program 0, the modified flag set, program 0 as edit buffer and stored copy.
std::vector<unsigned char> BuildImage(const Bank& bank)
{
    FxBankChunk chunk{};
    chunk.global = FxDefaultGlobalBlock();
    chunk.global.version = kFactoryVersion;
    chunk.global.keyFocus = 1;
    // Magic and size in reading order; the unit reads neither.
    FxPutBigEndian(reinterpret_cast<unsigned char*>(&chunk.global.magic), static_cast<uint32_t>(FxTypeCode("glbl")));
    FxPutBigEndian(reinterpret_cast<unsigned char*>(&chunk.global.size), sizeof(FxGlobalBlock) - 8);
    for (int32_t n = 0; n < kFxNumPrograms; ++n)
        chunk.programs[n] = bank.programs[n];
    chunk.currentProgram = 0;
    chunk.modified = 1;
    chunk.editBuffer = bank.programs[0];
    chunk.storedProgram = bank.programs[0];

    std::vector<unsigned char> image(kFxbHeaderSize + sizeof chunk);
    FxBuildHeader(image.data(), false, static_cast<uint32_t>(FxTypeCode("QZFV")), nullptr,
                  static_cast<int32_t>(sizeof chunk));
    std::memcpy(image.data() + kFxbHeaderSize, &chunk, sizeof chunk);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_fx_bank <table.txt> <output.fxb>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << "make_fx_bank: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<unsigned char> image;
    try
    {
        image = BuildImage(ParseTable(in));
    }
    catch (const TableError& e)
    {
        std::cerr << argv[1] << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out)
    {
        std::cerr << "make_fx_bank: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
