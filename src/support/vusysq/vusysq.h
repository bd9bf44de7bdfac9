// The standard paths: folders, installation directories and the file helpers
// behind them.
#pragma once

#include "support/vusysq/FileUtil.h"
#include "support/vusysq/RelocationDirs.h"
#include "support/vusysq/StandardPaths.h"
#include "support/vusysq/SystemLocations.h"
