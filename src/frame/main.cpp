// The program's entry point: the application frame runs the game.
#include "frame/application.h"
#include "frame/game_main.h"

int main(int argc, char** argv) {
  Application::SetGameCallbacks(GameInit, GameMain, GameMessageHook);
  return Application::Run(nullptr, argc, argv);
}
