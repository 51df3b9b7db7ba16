// Work a fork of the process must wait for: a lock taken before the fork and released on both sides
// after it, so that a child never inherits a lock some thread held at that moment.
#pragma once

// prepare runs in the forking thread before the fork, parent and child after it in each process.
void RegisterForkHooks(void (*prepare)(), void (*parent)(), void (*child)());
