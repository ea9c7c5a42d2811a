// Leak reports the sanitizer build should not make: fontconfig keeps what it
// parses from its configuration, and the font patterns of cairo's font cache,
// for the life of the process; libXext keeps its extension records of the
// display connections the X11 layer holds for the life of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libXext.so\n";
}
