// How the process ends when the desktop ends it: the display connection
// lost (the X server ends, or another client kills ours), a closed terminal,
// a write to a socket whose other end has gone.
//
// Xlib's own answer to a lost connection is exit(1), which runs the exit
// handlers and the destructors of every static while the sound thread, the
// picture workers and the GL driver's threads go on using them. Here a lost
// display instead runs the program's one action on the thread that found
// out, before anything is torn down, and then ends the process at once with
// Xlib's exit code 1. Whatever happens on the way (an action that hangs on a
// lock, a thread stuck on the dead connection), the process is gone within
// kEndBoundSeconds of the loss being found.
#pragma once

namespace kit {

// What the action did, said on standard error after "the display connection
// was lost; " (null: nothing to say).
using DisplayLostAction = const char* (*)();

// Seconds from a lost display being found to the end of the process.
constexpr unsigned kEndBoundSeconds = 4;
// Seconds a display whose server has closed the connection is given to be
// found lost by the program's own threads before the watch ends the run.
constexpr unsigned kLostDisplayGraceSeconds = 1;

// The action run once when the display is lost (null: none).
void SetDisplayLostAction(DisplayLostAction action);

// The action runs only while armed: from the moment the program owns its run
// and is about to show its window, until the run has ended or failed to
// start. Unarmed, a lost display ends the process without it.
void ArmDisplayLostAction(bool armed);

// Installs the ways of ending, in the process that is about to open the
// display:
// - SIGPIPE is ignored: a write to a dead socket fails with EPIPE and the
//   library that made it reports the error (Xlib then finds the lost display);
// - SIGHUP (the terminal was closed) is passed on as SIGTERM, so it ends the
//   program as SIGTERM does; a SIGHUP already ignored (nohup) stays ignored;
// - Xlib's I/O error handler ends as a lost display does.
// Display sockets open at this moment belong to someone else (a launcher's
// connection passed on to us) and are never taken for the program's own.
// Safe to call more than once.
void PrepareForEnding();

// Called once the display is open (the video layer may have put its own I/O
// error handler in place, and the display's sockets are only known now):
// - Xlib's I/O error handler is put back;
// - the program's own display sockets are looked up again;
// - a SIGSEGV while one of them has been closed by the server ends as a lost
//   display does too: parts of the GL driver read replies from a dead
//   connection without checking them. Any other SIGSEGV goes on to the
//   handler that was there before (or the default crash);
// - a watch notices when the server closes one of them: if the program has
//   not ended by itself kLostDisplayGraceSeconds later (its threads may be
//   waiting for something the dead server will never send), the watch ends
//   it as a lost display.
void WatchOpenedDisplay();

// Ends the process as a lost display does: the action (once, whichever
// thread comes first; another thread that comes meanwhile waits for the
// end), one line on standard error, then _exit(1). SIGSEGV's earlier
// handling is put back before the action runs, so that a fault inside it is
// a crash. A process forked from this one (a message box's child) ends at
// once, without the action.
[[noreturn]] void EndForLostDisplay();

// Ends the process as EndForLostDisplay does if the server has closed one of
// the program's own display sockets; returns at once otherwise. For what
// failed in a way a lost display explains (a message box that could not be
// shown): the display's end is said, not the failure it caused.
void EndIfDisplayLost();

// Returns at once unless another thread is ending the process for a lost
// display; then waits for that end (the caller must not go on tearing down
// what the action may be using).
void WaitIfEndingForLostDisplay();

// The display is closed: its socket numbers may be used again by any file,
// so neither a SIGSEGV nor the watch checks them any more.
void ForgetDisplay();

// The first of the program's own display sockets found by WatchOpenedDisplay
// (-1: none known).
int DisplaySocketForTesting();

}  // namespace kit
