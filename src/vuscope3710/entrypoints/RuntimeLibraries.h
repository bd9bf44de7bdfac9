// The libraries the auto-setup drives the driver through: the generic scope
// library and the IVI engine, each loaded by name and its table bound at most
// once per process, inside the driver's load lock, at the process's first
// auto-setup (a failed load or a missing entry is reported by that
// auto-setup and tried again by the next); every driver object shares the
// tables, and neither library is unloaded. Their file names, and the creator
// of the auto-setup object, can be replaced by tests.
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
// Replaces the paths (a null member: its default name) and returns the
// previous ones; a library whose path changed is bound afresh at the next
// auto-setup (the one bound before stays loaded).
RuntimeLibraryPaths setRuntimeLibraryPaths(RuntimeLibraryPaths paths) noexcept;

// The creator the loading uses; the default one makes a
// vuscopeautosetup::AutoSetup.
vuscopeautosetup::AutoSetupCreator autoSetupCreator() noexcept;
// Replaces the creator (null: the default) and returns the previous one.
vuscopeautosetup::AutoSetupCreator setAutoSetupCreator(
    vuscopeautosetup::AutoSetupCreator creator) noexcept;

}  // namespace vuscopecommon
