// The six subsystems of the scope FPGA, each with its FPGA type id, its
// generated register map and the operations the hardware object needs.
#pragma once

#include "vuDavuvFPGA_cpp/DatapathControlSubsystem.h"
#include "vuDavuvFPGA_cpp/DecimationSubsystem.h"
#include "vuDavuvFPGA_cpp/FetchChannelSelectSubsystem.h"
#include "vuDavuvFPGA_cpp/FiltersSubsystem.h"
#include "vuDavuvFPGA_cpp/ProbeCompensationSubsystem.h"
#include "vuDavuvFPGA_cpp/TriggerSubsystem.h"
