// The status of an operation made of ordered attribute writes: the first
// error ends it and is recorded with the failing step's elaboration and
// parameter position; warnings are either kept (the first one, recorded with
// its step's elaboration) or dropped.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

class OperationSteps {
  public:
    enum class Warnings { Keep, Drop };
    // Elaboration of a step that records its status without a text.
    static constexpr int kNoText = -1;

    OperationSteps(ViSession vi, Warnings warnings) noexcept : vi_(vi), warnings_(warnings) {}

    // Adds the status of one step; false when it ended the operation.
    // elaboration 0 records nothing, kNoText records the status alone;
    // position 0 names no parameter.
    bool add(ViStatus status, int elaboration = 0, ViInt32 position = 0) noexcept;

    // Counts an earlier warning (such as the session lock's) as the first one.
    void keepWarning(ViStatus status) noexcept {
        if (status > 0 && warning_ == 0) warning_ = status;
    }

    // The error that ended the operation, else the kept warning, else 0.
    ViStatus result() const noexcept { return error_ < 0 ? error_ : warning_; }

  private:
    void record(ViStatus status, int elaboration, ViInt32 position) const noexcept;

    ViSession vi_;
    Warnings warnings_;
    ViStatus error_ = 0;
    ViStatus warning_ = 0;
};

}  // namespace vuscopecommon
