// A wide-character text that the system-configuration library allocated, with
// its 32-bit length word in front of the text; owned for one lookup and
// converted into a byte string of the driver.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuslid {

class COMString {
  public:
    COMString() noexcept = default;
    COMString(const COMString&) = delete;
    COMString& operator=(const COMString&) = delete;
    ~COMString() { release(); }

    // Where a library call stores a new text; pass it only while empty.
    wchar_t** outPointer() noexcept { return &text_; }
    // The length word in front of the text, 0 when empty.
    uint32_t length() const noexcept;
    // Frees the block (it starts 4 bytes before the text) and empties the object.
    void release() noexcept;
    // Converts the text through the process locale. A text longer than its
    // length word says, or one the locale cannot convert, gives -52027.
    void toString(vuhtl::String& out, vuerr::Status& status) const;
    // Reads a hexadecimal number from the text ("%x"); none gives -52003.
    void toHexUInt32(uint32_t& value, vuerr::Status& status) const;

  private:
    wchar_t* text_ = nullptr;
};

}  // namespace vuslid
