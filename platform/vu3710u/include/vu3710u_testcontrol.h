/*
 * Test control of the device utility stand-in libvu3710u.so.1 (not part of
 * the real library).
 *
 * Model: one board per device. vu3710u_getDevicePath hands out the path of
 * the board its four device properties name: "vu3710:" followed by the
 * properties joined by "/" (e.g. "vu3710:1/17/0/0"), unless a test replaces
 * the bytes written with vu3710utest_setDevicePathBytes (the path handed out
 * is then those bytes up to the first NUL, and names the same board). Each
 * board starts in the default scenario of vu3710utest_reset. A function
 * taking a device path works on the board the path was handed out for and
 * fails with VU3710U_STANDIN_UNKNOWN_DEVICE for a path never handed out since
 * the last reset.
 *
 * The controls act on the selected board. After a reset every board is
 * selected: a control then acts on every board, those that exist and those
 * made later (so it may come before or after the device path is handed out).
 * One log holds the calls on every board while recording is on, each as one
 * line "name(argument)\n".
 */
#ifndef VU3710U_TESTCONTROL_H
#define VU3710U_TESTCONTROL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VU3710U_STANDIN_UNKNOWN_DEVICE (-89201)
#define VU3710U_STANDIN_INVALID_ARGUMENT (-89202)

/* Calibration areas. */
#define VU3710U_FACTORY 0
#define VU3710U_EXTERNAL 1
#define VU3710U_SELF 2

/* Sensors and rails 0 to 7 are readable; reading another one fails with
 * VU3710U_STANDIN_INVALID_ARGUMENT. Their calls log "path,number". */
#define VU3710U_SENSORS 8

/* No board made and no path handed out yet; each board starts with clocking
 * status 0, revision 0, every sensor and rail reading 0.0, nothing corrupt,
 * the default calibration areas (a calibrated board: unit gains, no offsets,
 * records of channels 0 and 1; tests that need other records set them), no
 * faults and the generated device path. Empty log, recording off, every board
 * selected. */
void vu3710utest_reset(void);
/* Selects the board of path for the controls that follow: the board it was
 * handed out for, else the board whose properties generate it (which need not
 * have been handed out yet). NULL selects every board again. */
void vu3710utest_selectDevice(const char* path);
void vu3710utest_setClockingStatus(int32_t value);
void vu3710utest_setModuleRevision(int32_t revision);
/* What reading a sensor or rail gives: code 0 and the value, or the negative
 * code (the value is not written). */
void vu3710utest_setTemperature(int32_t sensor, double value, int32_t code);
void vu3710utest_setPower(int32_t rail, double value, int32_t code);
void vu3710utest_setCorrupt(int area, bool corrupt);
void vu3710utest_setArea(int area, const uint8_t* data, uint32_t size);
/* Reads of the area copy only count bytes and report count. */
void vu3710utest_setShortRead(int area, uint32_t count);
/* getDevicePath writes exactly these bytes (no terminator is added). */
void vu3710utest_setDevicePathBytes(const char* bytes, uint32_t length);
/* Every further call of function (full name) fails with code. */
void vu3710utest_failCall(const char* function, int32_t code);
/* Logs the calls from now on (a test facility: off until a test turns it on). */
void vu3710utest_setRecording(bool on);
/* The calls on every board, in call order; not filtered by the selection.
 * Valid until the next call into the stand-in. */
const char* vu3710utest_log(void);

#ifdef __cplusplus
}
#endif

#endif
