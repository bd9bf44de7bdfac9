// Composes the error message of a session (or of the calling thread) from its
// IVI error information: described primary and secondary codes and the
// elaboration.
#pragma once

#include <cstdint>

#include "miivi/erroraccessor/FixedTextBuffer.h"
#include "miivi/erroraccessor/MxlWrapper.h"
#include "miivi/iviwrapper/IviWrapperFactory.h"

namespace miivi {

class ErrorAccessorInterface {
  public:
    virtual ~ErrorAccessorInterface() = default;
    virtual void getErrorDescription(int32_t language, int32_t code, char* out,
                                     uint32_t flags) = 0;
    virtual int32_t getErrorMessage(int32_t language, IviWrapperInterface& wrapper,
                                    bool skipParameterErrors, int32_t* primaryOut, int32_t size,
                                    char* buffer, uint32_t flags) = 0;
    virtual void getThreadErrorMessage(int32_t language, IviWrapperFactoryInterface& factory,
                                       int32_t expectedCode, int32_t size, char* buffer,
                                       uint32_t flags) = 0;
};

class ErrorAccessor : public ErrorAccessorInterface {
  public:
    // Room of the description written by getErrorDescription.
    static constexpr size_t kDescriptionCapacity = 256;

    explicit ErrorAccessor(MxlWrapper& translator) noexcept : translator_(translator) {}

    // The description of code into out (256 bytes); a null out raises 0xBFFA0058.
    void getErrorDescription(int32_t language, int32_t code, char* out, uint32_t flags) override;

    // With size 0: the length + 1 the message needs (0 when there is nothing to
    // say); the error information stays. With size > 0: the message into
    // buffer (cut to size - 1), the primary code into *primaryOut, 0 returned,
    // and the error information consumed. A null buffer or primaryOut with
    // size > 0 raises 0xBFFA0058, a negative size 0xBFFA0010; an engine
    // failure reading the error information is returned.
    int32_t getErrorMessage(int32_t language, IviWrapperInterface& wrapper,
                            bool skipParameterErrors, int32_t* primaryOut, int32_t size,
                            char* buffer, uint32_t flags) override;

    // The message of the calling thread's error information (session 0) when
    // expectedCode is not 0; a message whose primary code is not expectedCode
    // leaves an empty buffer.
    void getThreadErrorMessage(int32_t language, IviWrapperFactoryInterface& factory,
                               int32_t expectedCode, int32_t size, char* buffer,
                               uint32_t flags) override;

  private:
    void describeCode(int32_t language, int32_t code, FixedTextBuffer& text, uint32_t flags);
    static bool isParameterError(IviWrapperInterface& wrapper, int32_t code);

    MxlWrapper& translator_;
};

// The process-wide translator hook and error accessor.
MxlWrapper& mxlWrapper() noexcept;
ErrorAccessorInterface& errorAccessor() noexcept;

}  // namespace miivi
