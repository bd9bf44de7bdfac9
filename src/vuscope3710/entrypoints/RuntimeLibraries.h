// The libraries the auto-setup drives the driver through, loaded by name at a
// session's first auto-setup: the generic scope library and the IVI engine.
// Their file names, and the creator of the auto-setup object, can be replaced
// by tests.
#pragma once

#include "autosetup/AutoSetupInterface.h"

namespace vuscopecommon {

inline constexpr const char* kGenericScopeLibraryName = "libvuscope.so";
inline constexpr const char* kIviEngineLibraryName = "libivi.so";

struct RuntimeLibraryPaths {
    const char* genericScope;
    const char* iviEngine;
};

// The paths the loading opens (the two names above unless a test replaced them).
RuntimeLibraryPaths runtimeLibraryPaths() noexcept;
// Replaces the paths (a null member: its default name) and returns the previous ones.
RuntimeLibraryPaths setRuntimeLibraryPaths(RuntimeLibraryPaths paths) noexcept;

// The creator the loading uses; the default one makes a
// vuscopeautosetup::AutoSetup.
vuscopeautosetup::AutoSetupCreator autoSetupCreator() noexcept;
// Replaces the creator (null: the default) and returns the previous one.
vuscopeautosetup::AutoSetupCreator setAutoSetupCreator(
    vuscopeautosetup::AutoSetupCreator creator) noexcept;

}  // namespace vuscopecommon
