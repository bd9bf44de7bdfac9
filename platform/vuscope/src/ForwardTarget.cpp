// Finds a forwarding entry's driver function among the loaded libraries.
#include <dlfcn.h>

extern "C" __attribute__((visibility("hidden"))) void* vuscope_standin_forward_target(
    const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}
