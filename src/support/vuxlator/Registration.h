// Translator registrations: static objects that link themselves into one of the
// library's registries at load and unlink at unload. A session creates the
// translators of its library's registry by name.
#pragma once

#include "support/status/Status.h"
#include "support/vuxlator/Xlator.h"

namespace vuxlator {

// Creates a translator from its registration information, or returns null.
using XlatorFactory = Xlator* (*)(const char* name, const char* registrationInfo,
                                  vuerr::Status& status);

// Node of a circular doubly-linked list.
struct RegistrationLink {
    RegistrationLink* next;
    RegistrationLink* previous;
};

class Registration;

// Head of a registry; constant-initialised so that registrations of any
// translation unit can link into it during static initialisation.
class Registry {
  public:
    constexpr Registry() noexcept : head_{&head_, &head_} {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The first registration whose name equals name exactly, or null.
    const Registration* find(const char* name) const noexcept;
    bool contains(const Registration& registration) const noexcept;

  private:
    friend class Registration;
    RegistrationLink head_;
};

class Registration : private RegistrationLink {
  public:
    // Links at the tail of registry.
    Registration(Registry& registry, const char* name, const char* registrationInfo,
                 XlatorFactory factory) noexcept;
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    const char* name() const noexcept { return name_; }
    const char* registrationInfo() const noexcept { return registrationInfo_; }
    // The factory called with this registration's information, or with the
    // information that a caller supplies.
    Xlator* create(vuerr::Status& status) const noexcept {
        return create(registrationInfo_, status);
    }
    Xlator* create(const char* registrationInfo, vuerr::Status& status) const noexcept;

  private:
    friend class Registry;
    const char* name_;
    const char* registrationInfo_;
    XlatorFactory factory_;
};

// The library's own translators, which its sessions create by name.
Registry& localRegistry() noexcept;
// The translators that the external manager may create in this library
// (through vuxlator_exported_create).
Registry& exportedRegistry() noexcept;

// vuxlator_exported_create: the factory of the first exported registration
// named name; no match gives -52005 "could not find xlator" and null.
Xlator* createExportedXlator(const char* name, const char* registrationInfo,
                             vuerr::Status& status) noexcept;

}  // namespace vuxlator
