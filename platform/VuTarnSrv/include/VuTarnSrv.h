/* C interface of the reconfigurable-I/O server library libVuTarnSrv.so.13:
 * properties of the device behind an open FPGA session. */
#ifndef VUTARNSRV_H
#define VUTARNSRV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The property's value; status receives 0 or a negative error. */
uint32_t VuTarnSrv_device_get32(uint32_t session, uint32_t property, int32_t* status);

#ifdef __cplusplus
}
#endif

#endif
