// The interfaces through which a value node or an attribute node hands an
// accessor the vertex to link to and the value view to use. They form a
// lattice of virtual bases, so one node implements each interface once.
#pragma once

#include "iattr/CoercedReaderAccessibleInterface.h"
#include "iattr/CoercedWriterAccessibleInterface.h"
#include "iattr/DesiredReaderAccessibleInterface.h"
#include "iattr/DesiredWriterAccessibleInterface.h"
#include "midt/DependencyEnabledInterface.h"

namespace midt {

// Hands out the vertex that readers and writers of the coerced value link to.
class CoercedDependencyRecruiterInterface {
  public:
    virtual DependencyEnabledInterface& recruitCoercedDependency() = 0;
    virtual ~CoercedDependencyRecruiterInterface() = default;
};

// Hands out an attribute's desired side.
class DesiredDependencyRecruiterInterface {
  public:
    virtual DependencyEnabledInterface& recruitDesiredDependency() = 0;
    virtual ~DesiredDependencyRecruiterInterface() = default;
};

template <typename T>
class CoercedReaderRecruiterInterface : public virtual CoercedDependencyRecruiterInterface {
  public:
    virtual iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() = 0;
};

template <typename T>
class CoercedWriterRecruiterInterface : public virtual CoercedReaderRecruiterInterface<T> {
  public:
    virtual iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() = 0;
};

template <typename T>
class DesiredReaderRecruiterInterface : public virtual DesiredDependencyRecruiterInterface {
  public:
    virtual iattr::DesiredReaderAccessibleInterface<T>& recruitDesiredReader() = 0;
};

template <typename T>
class DesiredWriterRecruiterInterface : public virtual DesiredDependencyRecruiterInterface {
  public:
    virtual iattr::DesiredWriterAccessibleInterface<T>& recruitDesiredWriter() = 0;
};

}  // namespace midt
