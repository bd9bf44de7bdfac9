/*
 * Stand-in for the external translator manager. A manager session creates a
 * translator by name through vuxlator_exported_create of the device library
 * (found among the loaded libraries), passing the registration information of
 * the device library's script translator; it destroys translators through
 * their own destroy function.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vuStatus.h"

#define MGR_EXPORT __attribute__((visibility("default")))

/* The translator record's leading words (the manager needs only destroy). */
typedef struct Xlator Xlator;
struct Xlator {
    uint64_t structSize;
    void (*destroy)(Xlator* xlator);
};

typedef Xlator* (*ExportedCreateFn)(const char* name, const char* registrationInfo,
                                    vuStatus* status);

typedef struct {
    ExportedCreateFn create;
} ManagerSession;

static const char kRegistrationInfo[] =
    "{\"vuxlatorlua_xlator\":\"mxlator\",\"vuxlatorlua_settings\":{\"driverName\":\"vuDavuv\","
    "\"vuSharedErrorsDir\":\"$_vuShared32Dir/errors\",\"MIErrorsDir\":\"$_vuShared32Dir/"
    "mierrors\"}}";

/* Sets an error code the way a status takes codes: over 0 or a warning only;
 * the context is reset to an empty object. */
static void setError(vuStatus* status, int32_t code) {
    if (status == NULL || status->code < 0) return;
    status->code = code;
    if (status->json != NULL && status->capacity >= 4) {
        memset(status->json, 0, status->capacity);
        memcpy(status->json, "{}", 2);
        status->json[status->capacity - 1] = 'J';
    }
}

static ExportedCreateFn findExportedCreate(void) {
    void* symbol = dlsym(RTLD_DEFAULT, "vuxlator_exported_create");
    if (symbol == NULL) {
        void* library = dlopen("libvu3710api.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (library != NULL) {
            symbol = dlsym(library, "vuxlator_exported_create");
            dlclose(library);
        }
    }
    ExportedCreateFn create;
    memcpy(&create, &symbol, sizeof create);
    return create;
}

MGR_EXPORT void* vuxlatormgr_createSession(vuStatus* status) {
    if (status != NULL && status->code < 0) return NULL;
    ManagerSession* session = calloc(1, sizeof *session);
    if (session == NULL) {
        setError(status, -52000);
        return NULL;
    }
    session->create = findExportedCreate();
    return session;
}

MGR_EXPORT void vuxlatormgr_destroySession(void* session) {
    free(session);
}

MGR_EXPORT Xlator* vuxlatormgr_createXlator(void* managerSession, const char* name,
                                            vuStatus* status, int32_t flags) {
    (void)flags;
    ManagerSession* session = managerSession;
    if (status != NULL && status->code < 0) return NULL;
    if (session == NULL || session->create == NULL) {
        setError(status, -52006);
        return NULL;
    }
    return session->create(name, kRegistrationInfo, status);
}

MGR_EXPORT void vuxlatormgr_destroyXlator(void* managerSession, Xlator* xlator) {
    (void)managerSession;
    if (xlator != NULL && xlator->destroy != NULL) xlator->destroy(xlator);
}
