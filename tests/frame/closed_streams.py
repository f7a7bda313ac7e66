#!/usr/bin/env python3
"""The game started by a launcher that closed some of its standard streams.

A program started with a standard descriptor closed (`game 2>&-`) gets its
own next file or socket on that number. Each run starts the game, on an X
server of its own and from a player's own globalsave.dat, with fd 2 closed,
with 1 and 2, with 0 and 2, or with all three closed; on a server with the
core fonts (the music library's box "エラー" opens at the start, under SDL's
dummy sound, and stays open) or with its built-in fonts only (no box: its
text goes to standard error). Once the window shows (and the box, where there
is one) and two seconds more:
- the standard descriptors of the game and of its box program are /dev/null
  where the launcher closed them and what the launcher passed elsewhere,
  never the pack file, a save or the display's socket;
- then SIGTERM or Alt+F4 ends the game with exit code 0, or killing the X
  server ends it with exit code 1, within the usual bound, and the global
  save is whole and keeps the player's values.

    closed_streams.py <game> [--artifacts DIR] [--parallel P]

Runs that fail keep their logs and save folder in the artifacts folder. The
exit status is 0 only when every run passed.
"""
import argparse
import itertools
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_runs  # noqa: E402

CLOSED = [(2,), (1, 2), (0, 2), (0, 1, 2)]
ENDINGS = [("SIGTERM", 0), ("Alt+F4", 0), ("the X server killed", 1)]
SETTLE = 2.0  # seconds of the game's running before the end
BOUND = 30.0  # seconds for the game to end, as the other window tests give it


def standard_streams(pid):
    """Where a process's fds 0, 1 and 2 lead."""
    leads = []
    for fd in range(3):
        try:
            leads.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except OSError:
            leads.append("(closed)")
    return leads


def children(pid):
    """The process ids of a process's children and their children."""
    listed = subprocess.run(["pgrep", "-P", str(pid)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    found = [int(p) for p in listed.stdout.split()]
    return found + [g for c in found for g in children(c)]


def streams_problem(pid, closed, passed, who):
    """What is wrong with where a process's standard streams lead."""
    for fd, lead in enumerate(standard_streams(pid)):
        want = "/dev/null" if fd in closed else passed[fd]
        if lead != want:
            return f"{who}'s fd {fd} leads to {lead}, not {want}"
    return ""


def one_run(game, index, closed, box, ending, want, artifacts):
    work = tempfile.mkdtemp(prefix=f"closed-streams-{index}-")
    saves = os.path.join(work, "xdg")
    save = os.path.join(game_runs.save_folder(saves), "globalsave.dat")
    seconds = 100000 + 7 * index
    game_runs.write_player_save(save, seconds)
    # What the launcher passes on the descriptors it keeps open.
    passed = ["/dev/null", os.path.join(work, "stdout.log"), os.path.join(work, "stderr.log")]
    closing = " ".join(f"{fd}>&-" if fd else "0<&-" for fd in closed)
    problem = streams = ""
    code = None
    with open(os.path.join(work, "xvfb.log"), "wb") as xlog, \
            open(passed[0], "rb") as stdin, open(passed[1], "wb") as out, open(passed[2], "wb") as err:
        server, number = game_runs.start_server(xlog, box_fonts=box)
        env = game_runs.game_env(saves, number)
        game_runs.sanitizer_logs(env, work)
        try:
            process = subprocess.Popen(["/bin/sh", "-c", f'exec "$0" {closing}', game], cwd="/", env=env,
                                       stdin=stdin, stdout=out, stderr=err, start_new_session=True)
            if not game_runs.wait_for_window(env, process):
                problem = "the game's window never showed"
            elif box and not game_runs.wait_for(lambda: game_runs.box_open(env), process):
                problem = "the box never showed"
            # Past the start: the music library has failed and said so (a box
            # or a line on standard error), the title's frames run.
            time.sleep(SETTLE)
            if not problem:
                streams = streams_problem(process.pid, closed, passed, "the game")
                for shower in children(process.pid) if box else []:
                    streams = streams or streams_problem(shower, closed, passed, f"the box's process {shower}")
            # Ended whatever the streams held: how it ends is the other half of the run.
            if not problem and process.poll() is None:
                if ending == "SIGTERM":
                    process.send_signal(signal.SIGTERM)
                elif ending == "Alt+F4":
                    window = game_runs.wait_for_game_window(env, process, 10) or "0"
                    subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], env=env,
                                   stderr=subprocess.DEVNULL)
                else:
                    server.kill()
            code = game_runs.end_or_keep_stacks(process, BOUND, os.path.join(work, "stacks.txt"))
        finally:
            if server.poll() is None:
                server.kill()
            server.wait()
    problems = [problem, streams]
    if not problem:  # the game was ended: how it ended, and what it left
        if code is None:
            problems.append(f"still running {BOUND:.0f} s after {ending}")
        elif code < 0:
            problems.append(f"ended by signal {signal.Signals(-code).name}")
        elif code != want:
            problems.append(f"exit code {code}, not {want}")
        else:
            problems.append(game_runs.player_save_kept(save, seconds))
    problems.append(game_runs.sanitizer_logged(work))
    problem = "; ".join(p for p in problems if p)
    what = (f"run {index}: fds {', '.join(map(str, closed))} closed, "
            f"{'with' if box else 'without'} the box, {ending}: exit {code}")
    return not problem, game_runs.finish_run(work, artifacts, index, problem, what), None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--artifacts", default="closed-streams-artifacts")
    parser.add_argument("--parallel", type=int, default=4)
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    plans = list(itertools.product(CLOSED, (False, True), ENDINGS))

    def run(index):
        closed, box, (ending, want) = plans[index]
        return one_run(game, index, closed, box, ending, want, args.artifacts)

    results = [ok for ok, _, _ in game_runs.run_all(len(plans), run, args.parallel)]
    failed = results.count(False)
    print(f"{len(results) - failed} of {len(results)} runs ended as they should, with the player's save")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
