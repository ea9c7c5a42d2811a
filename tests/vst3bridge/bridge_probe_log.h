// What the bridge's probe plugin records, as its tests read it back.
#pragma once

// One event the plugin got: its type, size field, sample offset, the number
// of events in its list, and its bytes (the four MIDI bytes, or the first
// eight of a SysEx dump of `length` bytes).
struct ProbeMidi
{
    int type;
    int byteSize;
    int deltaFrames;
    int count;
    int length;
    unsigned char bytes[8];
};

// One setParameter call.
struct ProbeSet
{
    int index;
    float value;
};

// The last audio block and the time information the plugin read in it.
struct ProbeBlock
{
    int blocks;
    int frames;
    bool inputsNull;
    bool outputsNull;
    bool timeInfo;
    double tempo;
    int timeFlags;
    float sampleRate;  // as the host last set them
    int blockSize;
};

// The editor's parent window and its own child window (0 when closed or
// without a display).
struct ProbeEditorState
{
    unsigned long parent;
    unsigned long child;
};
