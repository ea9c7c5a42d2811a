// Construction of the band-limited wavetables (used by CVQ6TGTables).
#pragma once

namespace brevilon::tonegen {

// Fills the three families for sample rate fs; each pointer takes
// kTgWaveFamilySize floats. Band n holds the harmonics of note n that lie
// below the Nyquist frequency, rolled off towards it:
//   - triangle: odd harmonics, starting at its minimum at sample 0 and
//     peaking at 1024; the family scaled to a peak of exactly 0.5;
//   - saw: a ramp rising from -1 after sample 0 to +1 at the end of the
//     period, the jump at sample 0; the family scaled to a peak of 0.5;
//   - sync window: the band-limited ramp divided by the ideal ramp and
//     mapped to -1..0 per band (about 0 over most of the period, -1 at the
//     jump), the gain a hard-synced slave is shaped with.
// Sample 2048 of every band repeats sample 0, so reads interpolate across
// the end of the period.
void BuildWavetables(double fs, float* triangle, float* saw, float* syncWindow);

}  // namespace brevilon::tonegen
