/*
 * Accepts a record only if its revision reaches the reader's and its oldest compatible revision
 * does not exceed it: reader 3 takes revision 5 compatible from 3, but not from 4.
 */
#include "vuUmbraCalData/types/RevisionInfo.h"

namespace vuUmbraCalData {

void checkRevision(const RevisionInfo& info, const RevisionRequirement& requirement) {
    if (info.revision < requirement.readerRevision) {
        raiseCalDataError(requirement.mapTooOld, requirement.source, __LINE__);
    }
    if (info.oldestCompatibleRevision > requirement.readerRevision) {
        raiseCalDataError(requirement.mapTooNew, requirement.source, __LINE__);
    }
}

}  // namespace vuUmbraCalData
