// Names by which the library that links the support runtime identifies itself
// in error contexts. Each library (and each test program) defines them once.
#pragma once

namespace vuerr {

// Component name written as "component" into error contexts ("vu3710api", ...).
const char* libraryComponentName() noexcept;

// Name of the message translator that renders this library's elaborations.
const char* libraryTranslatorName() noexcept;

}  // namespace vuerr
