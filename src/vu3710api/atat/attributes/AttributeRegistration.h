// Keeps an attribute registered for as long as it lives: adds it on
// construction and removes it on destruction, so a registry never holds an
// attribute that is gone.
#pragma once

#include <exception>

#include "atat/attributes/AttributeRegistry.h"

namespace atat {

class AttributeRegistration {
  public:
    // Raises the registry's duplicate error; nothing is registered then.
    AttributeRegistration(AttributeRegistry& registry, iattr::AttributeBaseInterface& attribute)
        : registry_(registry), attribute_(attribute) {
        registry_.add(attribute_);
    }
    AttributeRegistration(const AttributeRegistration&) = delete;
    AttributeRegistration& operator=(const AttributeRegistration&) = delete;
    // A removal error (the entry was already taken out) is not reported.
    ~AttributeRegistration() {
        try {
            registry_.remove(attribute_);
        } catch (const std::exception&) {
        }
    }

  private:
    AttributeRegistry& registry_;
    iattr::AttributeBaseInterface& attribute_;
};

}  // namespace atat
