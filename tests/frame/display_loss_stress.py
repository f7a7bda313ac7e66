#!/usr/bin/env python3
"""Takes the display away from running games at random moments.

Each run starts the game on an X server of its own (Xvfb, with the core
fonts that SDL's message box needs) with SDL's dummy sound, so the music
library's box "エラー" opens at the start and stays open. Half of the runs
wait for the box before the clock starts; then the game runs for a random
0.0 to 3.5 seconds once its window shows and the server is killed, as a
desktop session that ends or a crashed X server would. Half of the runs start
with an empty save folder, half from a player's own globalsave.dat (volumes
other than the first-run ones, a play time above 0). The game must then end
by itself within the time limit with exit code 0 or 1, never by a signal,
and leave a whole globalsave.dat behind that still holds the player's values
(the play time may only have grown), never the defaults. What it writes on
standard error from the kill on is one line, the game's own saying that the
display was lost (nothing when it ended with exit code 0): no word of Xlib's,
of the box's, nor the box's text. A game still running at the limit has the
stacks of its threads kept in its artifacts.

    display_loss_stress.py <game> [--runs N] [--parallel P] [--artifacts DIR] [--seed S] [--box-first]

--box-first makes every run wait for the box. Runs that fail keep their logs
and save folder in the artifacts folder. The exit status is 0 only when every
run passed.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_runs  # noqa: E402

LOST_DISPLAY_LINE = b"kit: the display connection was lost; the settings were saved\n"


def said_after_the_kill(said, code):
    """What is wrong with what the game wrote on standard error from the kill on."""
    want = LOST_DISPLAY_LINE if code == 1 else b""
    if said == want:
        return ""
    return f"standard error after the kill holds {said!r}, not {want!r}"


def one_run(game, index, rng, timeout, artifacts, box_first):
    work = tempfile.mkdtemp(prefix=f"display-loss-{index}-")
    saves = os.path.join(work, "xdg")
    os.makedirs(saves)
    problem = ""
    how = "SIGKILL" if rng.random() < 0.5 else "SIGTERM"
    delay = rng.uniform(0.0, 3.5)  # from the moment the window shows
    players = rng.random() < 0.5
    wait_for_box = box_first or rng.random() < 0.5
    save = os.path.join(game_runs.save_folder(saves), "globalsave.dat")
    seconds = rng.randrange(1, 3000000) if players else 0
    if players:
        game_runs.write_player_save(save, seconds)
    errors = os.path.join(work, "stderr.log")
    box_at_kill = False
    with open(os.path.join(work, "xvfb.log"), "wb") as xlog, \
            open(os.path.join(work, "stdout.log"), "wb") as out, open(errors, "wb") as err:
        server, number = game_runs.start_server(xlog)
        env = game_runs.game_env(saves, number)
        game_process = subprocess.Popen([game], cwd="/", env=env, stdout=out, stderr=err,
                                        start_new_session=True)
        shown = game_runs.wait_for_window(env, game_process)
        box_shown = not wait_for_box or game_runs.wait_for(lambda: game_runs.box_open(env), game_process)
        time.sleep(delay)
        box_at_kill = game_runs.box_open(env)
        said_before = os.path.getsize(errors)
        server.send_signal(signal.SIGKILL if how == "SIGKILL" else signal.SIGTERM)
        server.wait()
        code = game_runs.end_or_keep_stacks(game_process, timeout, os.path.join(work, "stacks.txt"))
    with open(errors, "rb") as f:
        said = f.read()
    if not shown:
        problem = "the game's window never showed"
    elif not box_shown:
        problem = "the box never showed"
    elif code is None:
        problem = f"still running {timeout} s after the display went"
    elif code < 0:
        problem = f"ended by signal {signal.Signals(-code).name}"
    elif code not in (0, 1):
        problem = f"exit code {code}"
    else:
        problem = game_runs.whole_global_save(save) or game_runs.global_save_holds(
            save, game_runs.PLAYER_VOLUMES if players else game_runs.FIRST_RUN_VOLUMES, seconds,
            game_runs.PLAYER_REST if players else None)
        # A sanitizer's report ends the program with exit code 1 too: read it.
        problem = problem or game_runs.sanitizer_report(said) or said_after_the_kill(said[said_before:], code)
    start = "a player's save" if players else "no save"
    box = "box open" if box_at_kill else "no box"
    what = f"run {index}: from {start}, {box}, display killed ({how}) after {delay:.2f} s, exit {code}"
    return not problem, game_runs.finish_run(work, artifacts, index, problem, what), box_at_kill


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--parallel", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--artifacts", default="display-loss-artifacts")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--box-first", action="store_true")
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print(f"seed {seed}", flush=True)
    rng = random.Random(seed)
    plans = [random.Random(rng.randrange(1 << 30)) for _ in range(args.runs)]
    results = [(ok, box) for ok, _, box in game_runs.run_all(
        args.runs, lambda index: one_run(game, index, plans[index], args.timeout, args.artifacts, args.box_first),
        args.parallel)]
    passed = sum(1 for ok, _ in results if ok)
    with_box = [ok for ok, box in results if box]
    print(f"{passed} of {len(results)} runs ended cleanly with a whole global save and one line;"
          f" with the box open at the kill: {with_box.count(True)} of {len(with_box)}")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
