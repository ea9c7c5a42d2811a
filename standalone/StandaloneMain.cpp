// The program's entry: JUCE creates the application, runs initialise, the
// message loop and shutdown, and deletes it.
#include "standalone/PlugInHostApplication.h"

START_JUCE_APPLICATION(brevilon::standalone::PlugInHostApplication)
