/*
 * Test control of the reconfigurable-I/O server stand-in libVuTarnSrv.so.13
 * (not part of the real library).
 *
 * Model: one device per FPGA resource, numbered like the FPGA board model's
 * boards (k = 0 for "RIO0", then in the order the resources were first used);
 * the device behind a session is the one of the resource that opened it.
 * Device k starts with the properties 1 = 1, 2 = 0 (product code), 10 = 17,
 * 11 = k and 12 = 0, so that every device has its own device path. Any other
 * property fails with VUTARNSRV_STANDIN_UNKNOWN_PROPERTY and session 0 with
 * VUTARNSRV_STANDIN_INVALID_SESSION. While recording is on, every call is
 * logged as one line
 * "VuTarnSrv_device_get32(session,property)\n". Built without the board
 * model, the stand-in has one device: every session and resource is device 0.
 *
 * The controls act on the selected device. After a reset every device is
 * selected: a control then acts on every device, those that exist and those
 * made later, and the log holds the calls of every device.
 */
#ifndef VUTARNSRV_TESTCONTROL_H
#define VUTARNSRV_TESTCONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUTARNSRV_STANDIN_UNKNOWN_PROPERTY (-89301)
#define VUTARNSRV_STANDIN_INVALID_SESSION (-89302)

/* No device made yet (each starts with its default properties), no faults,
 * empty log, recording off, every device selected. */
void vutarnsrvtest_reset(void);
/* Selects the device of resource (e.g. "RIO1") for the controls that follow;
 * NULL selects every device again. */
void vutarnsrvtest_selectResource(const char* resource);
/* Reads of property give value. */
void vutarnsrvtest_setProperty(uint32_t property, uint32_t value);
/* Every further read of property fails with code. */
void vutarnsrvtest_failProperty(uint32_t property, int32_t code);
/* Logs the calls from now on (a test facility: off until a test turns it on;
 * on is 0 or 1). */
void vutarnsrvtest_setRecording(int on);
/* The calls that reached the selected devices, in call order. Valid until the
 * next call into the stand-in. */
const char* vutarnsrvtest_log(void);

#ifdef __cplusplus
}
#endif

#endif
