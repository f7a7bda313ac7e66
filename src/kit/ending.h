// How the process ends when the desktop ends it: the display connection
// lost (the X server ends, or another client kills ours), a closed terminal,
// a write to a socket whose other end has gone.
//
// Xlib's own answer to a lost connection is exit(1), which runs the exit
// handlers and the destructors of every static while the sound thread, the
// picture workers and the GL driver's threads go on using them. Here a lost
// display instead runs the program's one action on the thread that found
// out, before anything is torn down, and then ends the process at once with
// Xlib's exit code 1.
#pragma once

namespace kit {

using DisplayLostAction = void (*)();

// The action run once when the display is lost (null: none).
void SetDisplayLostAction(DisplayLostAction action);

// Installs the ways of ending, in the process that will open the display:
// - SIGPIPE is ignored: a write to a dead socket fails with EPIPE and the
//   library that made it reports the error (Xlib then finds the lost display);
// - SIGHUP (the terminal was closed) is passed on as SIGTERM, so it ends the
//   program as SIGTERM does; a SIGHUP already ignored (nohup) stays ignored;
// - Xlib's I/O error handler ends as a lost display does;
// - a SIGSEGV while the display's socket has been closed by the server ends
//   as a lost display does too: parts of the GL driver read replies from a
//   dead connection without checking them. Any other SIGSEGV goes on to the
//   handler that was there before (or the default crash).
// Called before the display is opened and again once it is open (the video
// layer may put its own I/O error handler in place, and the display's socket
// is only known then). Safe to call more than once.
void PrepareForEnding();

// Ends the process as a lost display does: the action (once, whichever
// thread comes first; another thread that comes meanwhile waits for the end),
// then _exit(1). A process forked from this one (a message box's child) ends
// at once, without the action.
[[noreturn]] void EndForLostDisplay();

// The display is closed: its socket number may be used again by any file, so
// a SIGSEGV is no longer checked against it.
void ForgetDisplay();

// The display's socket, as found by PrepareForEnding (-1: not known).
int DisplaySocketForTesting();

}  // namespace kit
