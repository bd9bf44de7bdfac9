// Registries of translator registrations.
#include "support/vuxlator/Registration.h"

#include <cstring>

#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

namespace {

// Both registries must be ready before any dynamic initialization, because static Registration
// objects in other files link themselves in at load. A constructor run later could wipe out links
// already made.
constinit Registry gLocalRegistry;
constinit Registry gExportedRegistry;

bool sameName(const char* a, const char* b) noexcept {
    // A null name matches nothing, not even another null.
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

Registry& localRegistry() noexcept {
    return gLocalRegistry;
}
Registry& exportedRegistry() noexcept {
    return gExportedRegistry;
}

const Registration* Registry::find(const char* name) const noexcept {
    // The list is a ring closed by head_, which is no Registration, so the loop must stop there
    // before the cast. New registrations join at the end; of two with the same name, the older one
    // is found.
    for (const RegistrationLink* link = head_.next; link != &head_; link = link->next) {
        const auto* registration = static_cast<const Registration*>(link);
        if (sameName(registration->name_, name)) return registration;
    }
    return nullptr;
}

bool Registry::contains(const Registration& registration) const noexcept {
    for (const RegistrationLink* link = head_.next; link != &head_; link = link->next) {
        // Compares addresses and not names, so another registration under the same name does not
        // count.
        if (static_cast<const Registration*>(link) == &registration) return true;
    }
    return false;
}

Registration::Registration(Registry& registry, const char* name, const char* registrationInfo,
                           XlatorFactory factory) noexcept
    : RegistrationLink{&registry.head_, registry.head_.previous},
      name_(name),
      registrationInfo_(registrationInfo ? registrationInfo : ""),
      factory_(factory) {
    // The new link already points at the old last link and at head_; these two steps make both
    // point back, which places it last.
    previous->next = this;
    next->previous = this;
}

Registration::~Registration() {
    previous->next = next;
    next->previous = previous;
    // Pointing at itself leaves the removed link with no pointer into the list.
    next = previous = this;
}

Xlator* Registration::create(const char* registrationInfo, vuerr::Status& status) const noexcept {
    if (factory_ == nullptr) return nullptr;
    // Passes the caller's text, not the stored registrationInfo_; a caller that wants the
    // registered text has to supply it.
    return factory_(name_, registrationInfo, status);
}

Xlator* createExportedXlator(const char* name, const char* registrationInfo,
                             vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    const Registration* registration = exportedRegistry().find(name);
    if (registration == nullptr) {
        raiseDebug(status, vuerr::kInvalidParameter,
                   VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
                   {{"vuxlator_exported", "could not find xlator"},
                    {"name", name},
                    {"registrationInfo", registrationInfo}});
        return nullptr;
    }
    // Null from here need not come with an error: a registration without a factory returns null
    // and leaves status as it was.
    return registration->create(registrationInfo, status);
}

}  // namespace vuxlator
