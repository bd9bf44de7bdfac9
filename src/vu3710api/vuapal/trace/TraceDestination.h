// Where trace text goes: the destination interface, and the console
// destination that writes through vusdbg_printf to standard error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nVUAPAL000 {

class iTraceDestination {
  public:
    virtual ~iTraceDestination() = default;
    virtual void write(const char* text) = 0;
    // The first count characters of text.
    virtual void writeCount(const char* text, int32_t count) = 0;
    virtual void flush() = 0;
    // The destination's command-line form, cut to size bytes with a NUL;
    // *needed (when given) receives its length + 1.
    virtual void describe(char* buffer, size_t size, size_t* needed) = 0;
    virtual int32_t isReady() = 0;
    virtual void close() = 0;
    virtual const char* name() = 0;
};

class tConsoleTraceDestination : public iTraceDestination {
  public:
    void write(const char* text) override;
    void writeCount(const char* text, int32_t count) override;
    void flush() override {}
    void describe(char* buffer, size_t size, size_t* needed) override;
    int32_t isReady() override { return 1; }
    void close() override {}
    const char* name() override { return "vusdbg_printf"; }
};

}  // namespace nVUAPAL000
