#pragma once

// Saves that keep the window drawing: the flush of a save's new bytes to
// disk runs on a thread of its own while the window's event loop goes on
// without taking user input, so the window repaints and answers the
// desktop, and nothing the user does acts on a document half saved. The
// save itself still returns only once its bytes are on disk and in place.

#include <functional>

namespace quillet::ui {

// Runs flush on a thread of its own and returns its result once it is
// done, the event loop running meanwhile without user input. For
// files::SetFlushRunner.
int FlushInBackground(const std::function<int()> &flush);

// Returns whether a flush is running.
bool FlushRunning();

// Runs action once the running flush is done (at once when none is), from
// the event loop, for what must not happen while a save is in flight (the
// window closing).
void AfterFlush(std::function<void()> action);

} // namespace quillet::ui
