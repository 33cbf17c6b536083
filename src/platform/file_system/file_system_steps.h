// How the file system backends report the steps of a save and make each write
// count: in one place for both backends, where a test can stop a save at a step
// or make a write fail (file_system_testing.h). Internal to the backends.
#pragma once

namespace platform {

// The steps of a save that a backend reports as it reaches them.
enum class SaveStep {
  kTemporaryNamed,     // the temporary file is complete, named and locked
  kTargetLocked,       // in place: the target is locked, nothing copied yet
  kOldContentKept,     // in place: the old content is kept, the target unchanged
  kNewContentWritten,  // in place: the new content written, the old tail not yet cut
};

// Called by a backend when a save reaches `step`; may throw.
void ReachSaveStep(SaveStep step);

// Called by a backend before each write of a save: true when this write is to
// fail as a full disk would.
bool NextWriteFails();

}  // namespace platform
