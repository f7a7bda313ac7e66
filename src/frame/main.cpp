// The program's entry point: the application frame runs the game.
#include "frame/application.h"
#include "frame/game_main.h"
#include "kit/standard_streams.h"

int main(int argc, char** argv) {
  // Nothing of the game may sit on 0, 1 or 2, where stray text would reach it.
  kit::OpenClosedStandardStreams();
  Application::SetGameCallbacks(GameInit, GameMain, GameMessageHook);
  return Application::Run(nullptr, argc, argv);
}
