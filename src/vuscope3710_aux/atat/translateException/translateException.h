// Turns the exception being handled into a status: its code and context.
#pragma once

#include "support/status/Status.h"

namespace atat {

// Call only inside a catch handler. A vuerr exception gives its own status; a
// std::bad_alloc gives 0xBFFA0056 and any other standard exception 0xBFFA0000,
// each with its what() text as "std_exception_what". Other exception types
// leave the function.
void translateException(vuerr::Status& status);

}  // namespace atat
