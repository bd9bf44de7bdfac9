// Answers in which language the error text for a session is written: the
// language of its registered miivi::Session, else the default language (the
// graphical host's language, English without a host).
#pragma once

#include <cstdint>

#include "miivi/iviwrapper/IviWrapperInterface.h"
#include "miivi/session/Session.h"
#include "miivi/session/SessionRegistry.h"

namespace miivi {

class LanguageAccessorInterface {
  public:
    virtual ~LanguageAccessorInterface() = default;
    virtual int32_t languageFor(const IviWrapperInterface* wrapper) = 0;
    virtual void setDefaultLanguage(int32_t language) = 0;
};

class LanguageAccessor : public LanguageAccessorInterface {
  public:
    LanguageAccessor(SessionRegistryInterface<Session>& registry, int32_t defaultLanguage);

    int32_t languageFor(const IviWrapperInterface* wrapper) override;
    void setDefaultLanguage(int32_t language) override;

  private:
    SessionRegistryInterface<Session>& registry_;
    int32_t defaultLanguage_;
    ReadWriteLock lock_;
};

// The process-wide registry of miivi::Session objects, built on first use.
SessionRegistryInterface<Session>& sessionRegistry();
// The process-wide language accessor, built on first use over that registry.
LanguageAccessorInterface& languageAccessor();

}  // namespace miivi
