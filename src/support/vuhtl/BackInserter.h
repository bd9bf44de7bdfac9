// Appends characters at the end of a vuhtl string, reporting into one status;
// the sink of the text conversions.
#pragma once

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuhtl {

template <typename CharT>
struct BackInserter {
    BasicString<CharT>* string;
    vuerr::Status* status;

    void push(CharT c) { string->pushBack(c, *status); }
};

template <typename CharT>
BackInserter<CharT> backInserter(BasicString<CharT>& string, vuerr::Status& status) noexcept {
    return BackInserter<CharT>{&string, &status};
}

}  // namespace vuhtl
