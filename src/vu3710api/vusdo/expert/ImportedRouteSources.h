// The source texts that verify writes for the imported-terminal routes: one
// node per route, read by the source route group when it connects the routes
// at commit. An empty text routes nothing.
#pragma once

#include <string>

#include "midt/IntermediateNode.h"

namespace vusdo {

struct ImportedRouteSources {
    ImportedRouteSources();
    ImportedRouteSources(const ImportedRouteSources&) = delete;
    ImportedRouteSources& operator=(const ImportedRouteSources&) = delete;

    midt::IntermediateNode<std::string> referenceTrigger;
    midt::IntermediateNode<std::string> startTrigger;
    midt::IntermediateNode<std::string> advanceTrigger;
    midt::IntermediateNode<std::string> armTrigger;
    midt::IntermediateNode<std::string> syncPulse;
};

}  // namespace vusdo
