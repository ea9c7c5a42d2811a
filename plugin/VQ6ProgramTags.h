// The program tag table: the 14 sound categories a program can carry, in
// the order every list shows them. Id -1 ("No tag") is a real row, so a
// lookup of -1 finds it. Built at load time and never changed, so any
// thread may read it.
#pragma once

#include <cstdint>

namespace VQ6 {

struct ProgramTagEntry
{
    int32_t id;
    const char* shortName;
    const char* longName;
};

constexpr int32_t kNoProgramTag = -1;

int32_t GetProgramTagCount();
// Positions 0..13; outside them the id is -1 and the names are empty.
int32_t GetProgramTagId(int32_t position);
const char* GetProgramTagShortName(int32_t position);
const char* GetProgramTagLongName(int32_t position);
// The long name of the first row with that id; "" when none has it.
const char* GetProgramTagNameById(int32_t id);
// The id of the first row whose long name equals name exactly (case
// matters); -1 when none does (and for "No tag").
int32_t FindProgramTagIdByLongName(const char* name);
// True when a row has that id (-1 included).
bool IsProgramTagId(int32_t id);

}  // namespace VQ6
