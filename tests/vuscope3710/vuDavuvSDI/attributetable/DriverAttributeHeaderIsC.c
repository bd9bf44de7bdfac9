/* The driver's attribute header compiles as C beside the two headers whose
 * names it leaves out; a name defined twice with another value would warn. */
#include "vu3710API.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

const unsigned vuscope3710_attribute_header_as_c[] = {
    VUSCOPE_ATTR_FPGA_BITFILE_PATH, VUSCOPE_ATTR_POLL_INTERVAL,
    VUSCOPE_ATTR_MEAS_LOW_REF,      VUSCOPE_ATTR_SIMULATION_ONBOARD_MEMORY_SIZE,
    VUSCOPE_ATTR_BUILDER_TREE,      VUSCOPE_ATTR_VERTICAL_RANGE,
};
