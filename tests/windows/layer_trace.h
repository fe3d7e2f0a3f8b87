// layer_trace.h: the Win32 calls of the platform layer that make a copy durable, written down while a trace lives.
#pragma once

#include <string>
#include <vector>

// While it lives, the layer's calls of FlushFileBuffers and MoveFileExW go
// through the trace (their entries in the program's import table point at
// it), and each is written down before it is made: "flush PATH" with the
// path of the flushed file, "move FROM -> TO". Paths with '/', without the
// "\\?\" of a long path. One trace at a time.
class LayerTrace {
public:
    LayerTrace();
    ~LayerTrace();
    LayerTrace(const LayerTrace&) = delete;
    LayerTrace& operator=(const LayerTrace&) = delete;
    std::vector<std::string> events;
    // Empty when the import table could be changed, else why not.
    std::string failure;
};
