// The UI thread's event loop: work posted to it from any thread, message processing, the loop the
// application runs, and the hook through which failures inside event handlers are reported.
//
// The UI thread is the thread that created the process's QCoreApplication/QApplication. A tool without
// windows calls CreateEventLoop() to get one. Everything posted here runs on that thread, in the order
// it was posted, whatever thread posted it.
#pragma once

#include "framework/core/Types.h"

#include <exception>
#include <functional>

class TObject;

// True on the UI thread. Before any application object exists, the process's main thread counts as
// the UI thread.
bool IsUiThread();

// Creates the application object (a plain QCoreApplication) when none exists yet. Programs with
// windows create their own before calling anything here.
void CreateEventLoop();

// Queues work for the UI thread from any thread. Work posted before the application object exists
// runs once it does; work posted after it has been destroyed is dropped (the result is false then).
// `owner` tags the work so RemovePostedWork(owner) can withdraw it while it is still waiting.
bool PostToUiThread(std::function<void()> work, const void* owner = nullptr);

// True while work posted to the UI thread waits to run (a worker blocked in Synchronize, say).
bool HasPostedWork();

// Withdraws every waiting piece of work posted with this owner (an object that is being destroyed).
void RemovePostedWork(const void* owner);

// On the UI thread: runs the work posted so far, then the pending Qt events, once. Elsewhere: nothing.
void ProcessMessages();

// Runs the work posted so far on the UI thread, without touching other events. Returns true when
// anything ran.
bool RunPostedWork();

// Blocks the calling thread until done() is true. On the UI thread it keeps running posted work while
// it waits, so a worker that synchronizes with the UI thread cannot dead-lock against the wait. A
// thread that makes done() true calls WakeUiWaiters() afterwards.
void WaitServingUiThread(const std::function<bool()>& done);
void WakeUiWaiters();

// Runs the UI loop until QuitEventLoop(); returns the exit code. A quit asked for while no loop runs
// makes the next RunEventLoop return at once, so a quit is never lost.
int RunEventLoop();
void QuitEventLoop(int exitCode = 0);
bool EventLoopRunning();

// Failures thrown out of event handlers, timer events and queued work end here. The application object
// installs the handler that shows them; without one the message goes to stderr. The loop goes on.
using TExceptionHandler = std::function<void(TObject* sender, std::exception_ptr error)>;
void SetExceptionHandler(TExceptionHandler handler);
void ReportUiException(TObject* sender, std::exception_ptr error);
