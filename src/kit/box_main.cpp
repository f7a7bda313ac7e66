// The kit's message box program, built beside the game's executable. The game
// starts it for each box and waits for it while its own main thread goes on
// reading the window's events: a termination signal, the close box or Alt+F4
// then still end the game, which ends this program with its whole process
// group (SDL shows an X box from a forked child).
//
// usage: quarrendel-box <game's process id> <error|warning|information> <caption> <text>
// The caption and text are UTF-8. Exit code 0: the box was shown and
// answered; 1: it could not be shown (or the game has already gone); 2: bad
// arguments.
#include <SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kit/standard_streams.h"

namespace {

// The game has gone: this program and the box's child end together.
void OnGameGone(int) { kill(0, SIGKILL); }

// The display went away while the box was up (the X server ended): the game
// says so in its one line on standard error, so the box, and the child SDL
// shows it from, which inherits this handler, end without a word of their own.
int EndQuietly(Display*) { _exit(1); }

// A process id written in decimal digits only.
bool ReadProcessId(const char* text, pid_t* out) {
  if (!text || *text < '1' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 1 || (long)(pid_t)value != value) return false;
  *out = (pid_t)value;
  return true;
}

bool ReadKind(const char* text, Uint32* flags) {
  const struct {
    const char* name;
    Uint32 flags;
  } kinds[] = {{"error", SDL_MESSAGEBOX_ERROR},
               {"warning", SDL_MESSAGEBOX_WARNING},
               {"information", SDL_MESSAGEBOX_INFORMATION}};
  for (const auto& kind : kinds) {
    if (std::strcmp(text, kind.name) == 0) {
      *flags = kind.flags;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  kit::OpenClosedStandardStreams();
  pid_t game = 0;
  Uint32 flags = 0;
  if (argc != 5 || !ReadProcessId(argv[1], &game) || !ReadKind(argv[2], &flags)) return 2;

  // The group that OnGameGone ends holds this program and its children only
  // (the game starts it as a group of its own already).
  if (getpgrp() != getpid()) setpgid(0, 0);
  // Out of the terminal's foreground group: SDL's messages go to standard
  // error even where the terminal would stop a background writer.
  signal(SIGTTOU, SIG_IGN);

  struct sigaction gone {};
  gone.sa_handler = OnGameGone;
  sigemptyset(&gone.sa_mask);
  sigaction(SIGTERM, &gone, nullptr);
  // Ends with the game however it ends, SIGKILL included; a game that went
  // before this was set is no longer the parent.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != game) return 1;

  // Set in the same Xlib that SDL loads for the box.
  XSetIOErrorHandler(EndQuietly);
  return SDL_ShowSimpleMessageBox(flags, argv[3], argv[4], nullptr) == 0 ? 0 : 1;
}
