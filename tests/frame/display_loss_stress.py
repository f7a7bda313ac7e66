#!/usr/bin/env python3
"""Takes the display away from running games at random moments.

Each run starts the game on an X server of its own (Xvfb) with SDL's dummy
sound, lets it run for a random 0.0 to 3.5 seconds once its window shows and
then kills the server, as a desktop session that ends or a crashed X server
would. Half of the runs start with an empty save folder, half from a player's
own globalsave.dat (volumes other than the first-run ones, a play time above
0). The game must then end by itself within the time limit with exit code 0
or 1, never by a signal, and leave a whole globalsave.dat behind that still
holds the player's values (the play time may only have grown), never the
defaults. A game still running at the limit has the stacks of its threads
kept in its artifacts.

    display_loss_stress.py <game> [--runs N] [--parallel P] [--artifacts DIR] [--seed S]

Runs that fail keep their logs and save folder in the artifacts folder. The
exit status is 0 only when every run passed.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


def start_server(log):
    """Starts Xvfb on a display number of its own choosing; returns it and the number."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, number.strip().decode()


# A player's own global save: volumes 35, 80 and 15, play time, then the spare
# value and the ten reserved ones, which the game writes back unchanged.
FIRST_RUN_VOLUMES = [60, 60, 65]
PLAYER_VOLUMES = [35, 80, 15]
PLAYER_REST = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]


def write_player_save(path, seconds):
    lines = [" ".join(map(str, PLAYER_VOLUMES)), str(seconds)] + [str(v) for v in PLAYER_REST]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


def global_save_holds(path, volumes, seconds, rest):
    """Whether the whole global save still holds what it started from."""
    with open(path, "rb") as f:
        numbers = [[int(w) for w in line.split()] for line in f.read().split(b"\r\n")[:-1]]
    if numbers[0] != volumes:
        return f"volumes {numbers[0]} in place of {volumes}"
    if numbers[1][0] < seconds:
        return f"play time {numbers[1][0]} below the {seconds} it started from"
    if rest is not None and [n[0] for n in numbers[2:]] != rest:
        return f"lines 3 to 13 changed: {[n[0] for n in numbers[2:]]}"
    return ""


def keep_stacks(pid, path):
    """The stacks of every thread of a process that would not end."""
    with open(path, "wb") as f:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                       stdout=f, stderr=subprocess.STDOUT, timeout=60)


def whole_global_save(path):
    """The global save as the game writes it: 13 lines, each ending in CR LF."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return "no globalsave.dat"
    lines = data.split(b"\n")
    if lines[-1] != b"" or len(lines) != 14:
        return f"globalsave.dat has {len(lines) - 1} lines"
    if not all(line.endswith(b"\r") for line in lines[:-1]):
        return "globalsave.dat has a line without CR LF"
    for line in lines[:-1]:
        for word in line[:-1].split(b" "):
            if not word.lstrip(b"-").isdigit():
                return f"globalsave.dat holds {line!r}"
    return ""


def wait_for_window(env, game_process, limit=60.0):
    """Waits until the game's window is on the display (the game has started)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and game_process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "Quarrendel"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if found.stdout.strip():
            return True
        time.sleep(0.05)
    return False


def one_run(game, index, rng, timeout, artifacts):
    work = tempfile.mkdtemp(prefix=f"display-loss-{index}-")
    saves = os.path.join(work, "xdg")
    os.makedirs(saves)
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("XDG_RUNTIME_DIR", None)
    env["XDG_DATA_HOME"] = saves
    env["SDL_AUDIODRIVER"] = "dummy"
    problem = ""
    how = "SIGKILL" if rng.random() < 0.5 else "SIGTERM"
    delay = rng.uniform(0.0, 3.5)  # from the moment the window shows
    players = rng.random() < 0.5
    save_folder = os.path.join(saves, "Ostrevan", "Quarrendelsave_R51")
    save = os.path.join(save_folder, "globalsave.dat")
    seconds = rng.randrange(1, 3000000) if players else 0
    if players:
        os.makedirs(save_folder)
        write_player_save(save, seconds)
    with open(os.path.join(work, "xvfb.log"), "wb") as xlog, \
            open(os.path.join(work, "stdout.log"), "wb") as out, \
            open(os.path.join(work, "stderr.log"), "wb") as err:
        server, number = start_server(xlog)
        env["DISPLAY"] = ":" + number
        game_process = subprocess.Popen([game], cwd="/", env=env, stdout=out, stderr=err,
                                        start_new_session=True)
        shown = wait_for_window(env, game_process)
        time.sleep(delay)
        server.send_signal(signal.SIGKILL if how == "SIGKILL" else signal.SIGTERM)
        server.wait()
        try:
            code = game_process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                keep_stacks(game_process.pid, os.path.join(work, "stacks.txt"))
            except (OSError, subprocess.SubprocessError):
                pass
            os.killpg(game_process.pid, signal.SIGKILL)
            game_process.wait()
            code = None
    if not shown:
        problem = "the game's window never showed"
    elif code is None:
        problem = f"still running {timeout} s after the display went"
    elif code < 0:
        problem = f"ended by signal {signal.Signals(-code).name}"
    elif code not in (0, 1):
        problem = f"exit code {code}"
    else:
        problem = whole_global_save(save) or global_save_holds(
            save, PLAYER_VOLUMES if players else FIRST_RUN_VOLUMES, seconds,
            PLAYER_REST if players else None)
    # A sanitizer's report ends the program with exit code 1 too: read it.
    with open(os.path.join(work, "stderr.log"), "rb") as f:
        errors = f.read()
    for report in (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:"):
        if report in errors:
            problem = problem or f"sanitizer report: {report.decode()}"
    start = "a player's save" if players else "no save"
    what = f"run {index}: from {start}, display killed ({how}) after {delay:.2f} s, exit {code}"
    if problem:
        kept = os.path.join(artifacts, f"run{index}")
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(work, kept)
        what += f": FAIL, {problem} (kept in {kept})"
    shutil.rmtree(work, ignore_errors=True)
    return not problem, what


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--parallel", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--artifacts", default="display-loss-artifacts")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print(f"seed {seed}", flush=True)
    rng = random.Random(seed)
    plans = [random.Random(rng.randrange(1 << 30)) for _ in range(args.runs)]
    results = []
    lock = threading.Lock()
    next_run = [0]

    def worker():
        while True:
            with lock:
                index = next_run[0]
                if index >= args.runs:
                    return
                next_run[0] += 1
            ok, what = one_run(game, index, plans[index], args.timeout, args.artifacts)
            with lock:
                results.append(ok)
                print(what, flush=True)

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.parallel))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    failed = results.count(False)
    print(f"{len(results) - failed} of {len(results)} runs ended cleanly with a whole global save")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
