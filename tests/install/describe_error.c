/*
 * Asks the device library's exported message translator for the description
 * of a status code, as the translator manager does, and prints it. The
 * translator reads the error description files of the installation, so an
 * installed program finds them only where the install put them.
 *
 *   describe_error <code in hex>
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vu3710API.h>

/* The translator record shared with the translator manager. */
typedef void* (*Allocate)(void* old, size_t size, void* context, vuStatus* status);
typedef struct Xlator Xlator;
struct Xlator {
    uint64_t structSize;
    void (*destroy)(Xlator* xlator);
    char* (*getStaticDesc)(Xlator* xlator, int32_t code, uint32_t langAde, Allocate allocate,
                           void* context, vuStatus* status);
    void* getDynamicDesc;
};

static void* allocate(void* old, size_t size, void* context, vuStatus* status) {
    (void)context;
    (void)status;
    if (size == 0) {
        free(old);
        return NULL;
    }
    return realloc(old, size);
}

static const char kRegistration[] =
    "{\"vuxlatorlua_xlator\":\"mxlator\",\"vuxlatorlua_settings\":{\"driverName\":\"vuDavuv\","
    "\"vuSharedErrorsDir\":\"$_vuShared32Dir/errors\",\"MIErrorsDir\":\"$_vuShared32Dir/mierrors\"}}";

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <code in hex>\n", argv[0]);
        return 2;
    }
    const int32_t code = (int32_t)strtoul(argv[1], NULL, 16);
    vuStatus status = {0, 0, NULL, NULL};
    Xlator* xlator = vuxlator_exported_create("mxlator_vu3710API", kRegistration, &status);
    if (xlator == NULL || xlator->getStaticDesc == NULL) {
        fprintf(stderr, "no translator: %d\n", status.code);
        return 1;
    }
    char* text = xlator->getStaticDesc(xlator, code, 0, allocate, NULL, &status);
    int result = 1;
    if (text != NULL) {
        printf("%s\n", text);
        result = 0;
    } else {
        fprintf(stderr, "no description: %d\n", status.code);
    }
    allocate(text, 0, NULL, &status);
    xlator->destroy(xlator);
    return result;
}
