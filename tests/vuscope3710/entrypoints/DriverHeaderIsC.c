/* The driver's public header compiles as C, with the headers it includes, and
 * names no identifier twice. */
#include "vuDavuv3710.h"

ViStatus (*const vuscope3710_header_is_c)(ViSession) = &vuDavuv3710_Commit;
