// The form of a library's build version text: major.minor.update, a phase
// letter and a build number (for instance 1.2.3f4).
#pragma once

namespace impexp {

// True when text starts with major (0-255) '.' minor (0-15) '.' update (0-15),
// a phase letter a, b, d or f and a build number (0-16383); numbers have no
// leading zero. Characters after the build number are not examined.
bool isValidVersionText(const char* text);

}  // namespace impexp
