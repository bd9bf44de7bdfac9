/* C interface of the device utility library libvu3710u.so.1: the device path
 * of a board, its clocking status, module revision, temperature sensors and
 * power rails, and the calibration areas of its EEPROM. Every function returns 0 on success or a negative
 * error. */
#ifndef VU3710U_H
#define VU3710U_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the device path named by the four device properties into buffer
 * (size bytes, including the terminator when there is room). */
int32_t vu3710u_getDevicePath(uint32_t property1, uint32_t property10, uint32_t property11,
                              uint32_t property12, char* buffer, uint32_t size);
/* 0 when the FPGA image running on the board is configured. */
int32_t vu3710u_readClockingStatus(const char* devicePath, int32_t* value);
int32_t vu3710u_readModuleRevision(const char* devicePath, int32_t* revision);
/* The temperature of a board sensor, in degrees Celsius. */
int32_t vu3710u_readTemperature(const char* devicePath, int32_t sensor, double* temperature);
/* The power drawn through a board rail, in watts. */
int32_t vu3710u_readPower(const char* devicePath, int32_t rail, double* power);
int32_t vu3710u_isExternalCalCorrupt(const char* devicePath, bool* corrupt);
int32_t vu3710u_isSelfCalCorrupt(const char* devicePath, bool* corrupt);

int32_t vu3710u_readFactoryCalDataSize(const char* devicePath, uint32_t* size);
int32_t vu3710u_readExternalCalDataSize(const char* devicePath, uint32_t* size);
int32_t vu3710u_readSelfCalDataSize(const char* devicePath, uint32_t* size);
/* Fills buffer with up to size bytes of the area; count is the number read. */
int32_t vu3710u_readFactoryCalData(const char* devicePath, uint8_t* buffer, uint32_t size,
                                   uint32_t* count);
int32_t vu3710u_readExternalCalData(const char* devicePath, uint8_t* buffer, uint32_t size,
                                    uint32_t* count);
int32_t vu3710u_readSelfCalData(const char* devicePath, uint8_t* buffer, uint32_t size,
                                uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif
