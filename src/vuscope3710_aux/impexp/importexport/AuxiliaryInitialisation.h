// What the auxiliary library's initialisation reads from an IVI session of the
// driver, and the import/export session it builds and registers from it.
#pragma once

#include <cstdint>
#include <string>

#include "ivi.h"
#include "miivi/iviwrapper/IviWrapperFactory.h"

namespace impexp_auxTemplate {

// The driver's session language (attribute 1199999), 0 for values outside 0 to 5.
int32_t readSessionLanguage(miivi::IviWrapperInterface* wrapper);
// The I/O resource descriptor (1050304), cut to 255 bytes, in UTF-8; an
// unconvertible text raises the conversion's code (-52027).
std::string readResourceName(miivi::IviWrapperInterface* wrapper);
// "Simulate=s,RangeCheck=r,Cache=c,DriverSetup=d" from 1050005, 1050002,
// 1050004 and 1050007.
std::string buildOptionString(miivi::IviWrapperInterface* wrapper);
// The driver's product code (1100105).
int32_t readProductCode(miivi::IviWrapperInterface* wrapper);
// Registers the terminal-name and channel-list retargeters on vi's session.
void registerValueRetargeters(ViSession vi);

// Builds vi's import/export session, registers it (an already registered vi
// keeps its session) and registers the retargeters. Every failure throws.
void initializeSession(miivi::IviWrapperFactoryInterface& factory, ViSession vi);

// The library whose getters read desired values: the driver by its versioned
// name ("libvuscope3710.so.1"), the copy already in the process when there is
// one, else found through the auxiliary library's run path.
const char* driverLibraryName() noexcept;
// Names another library (null: the driver again); returns the previous name.
// Tests name a stand-in of the getters here.
const char* replaceDriverLibraryName(const char* name) noexcept;

}  // namespace impexp_auxTemplate
