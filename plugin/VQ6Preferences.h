// The synthesizer's per-user preferences: one settings key ("Brevilon") for
// the whole process, made by the first instance and deleted with the last.
#pragma once

#include "framework/TgxPreferences.h"

namespace VQ6 {

extern const char* const kPreferencesKey;  // "Brevilon"

class CVQ6Preferences : public CTgxPreferences, public CTgxSingleton<CVQ6Preferences>
{
public:
    CVQ6Preferences() = default;
    ~CVQ6Preferences() override = default;
};

// The process's preferences while an instance exists; null otherwise.
CTgxPreferences* GetPluginPreferences();

}  // namespace VQ6
