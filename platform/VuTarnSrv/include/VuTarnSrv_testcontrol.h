/*
 * Test control of the reconfigurable-I/O server stand-in libVuTarnSrv.so.13
 * (not part of the real library).
 *
 * Model: one device with the properties 1 = 1, 2 = 0 (product code),
 * 10 = 17, 11 = 0 and 12 = 0; any other property fails with
 * VUTARNSRV_STANDIN_UNKNOWN_PROPERTY and session 0 with
 * VUTARNSRV_STANDIN_INVALID_SESSION. Every call is logged as one line
 * "VuTarnSrv_device_get32(session,property)\n".
 */
#ifndef VUTARNSRV_TESTCONTROL_H
#define VUTARNSRV_TESTCONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUTARNSRV_STANDIN_UNKNOWN_PROPERTY (-89301)
#define VUTARNSRV_STANDIN_INVALID_SESSION (-89302)

/* Default properties, no faults, empty log. */
void vutarnsrvtest_reset(void);
void vutarnsrvtest_setProperty(uint32_t property, uint32_t value);
/* Every further read of property fails with code. */
void vutarnsrvtest_failProperty(uint32_t property, int32_t code);
/* Valid until the next call into the stand-in. */
const char* vutarnsrvtest_log(void);

#ifdef __cplusplus
}
#endif

#endif
