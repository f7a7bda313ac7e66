"""What the scripts that run the game on X servers of their own share.

Each run has its own Xvfb (chosen display number, no TCP), its own save
folder and SDL's dummy sound; these helpers start the server, write and read
the global save, find the game's window and its message box, and keep the
stacks of a game that would not end.
"""
import os
import shutil
import signal
import subprocess
import threading
import time

# The core fonts SDL draws a message box with (xfonts-base): an X server with
# them shows the music library's box "エラー" at the start under SDL's dummy
# sound; one with its built-in fonts only shows no box, and the box's text
# goes to standard error instead.
BOX_FONTS = "/usr/share/fonts/X11/misc"


def start_server(log, box_fonts=True):
    """Starts Xvfb on a display number of its own choosing; returns it and the number."""
    fonts = f"{BOX_FONTS},built-ins" if box_fonts else "built-ins"
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
         "-noreset", "-fp", fonts],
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


def game_env(saves, display=None):
    """The game's environment: its own save folder, dummy sound, a real display."""
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("XDG_RUNTIME_DIR", None)
    env["XDG_DATA_HOME"] = saves
    env["SDL_AUDIODRIVER"] = "dummy"
    if display is not None:
        env["DISPLAY"] = ":" + display
    return env


def save_folder(saves):
    return os.path.join(saves, "Ostrevan", "Quarrendelsave_R51")


# A player's own global save: volumes 35, 80 and 15, play time, then the spare
# value and the ten reserved ones, which the game writes back unchanged.
FIRST_RUN_VOLUMES = [60, 60, 65]
PLAYER_VOLUMES = [35, 80, 15]
PLAYER_REST = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]


def write_player_save(path, seconds):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = [" ".join(map(str, PLAYER_VOLUMES)), str(seconds)] + [str(v) for v in PLAYER_REST]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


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


def player_save_kept(path, seconds):
    """A player's save, whole and with the player's own values."""
    return whole_global_save(path) or global_save_holds(path, PLAYER_VOLUMES, seconds, PLAYER_REST)


def keep_stacks(pid, path):
    """The stacks of every thread of a process that would not end."""
    with open(path, "wb") as f:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                       stdout=f, stderr=subprocess.STDOUT, timeout=60)


def game_window(env):
    """The game's window id, or None."""
    found = subprocess.run(["xdotool", "search", "--name", "Quarrendel"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    ids = found.stdout.split()
    return ids[0].decode() if ids else None


def box_open(env):
    """Whether the game's message box "エラー" is on the display. xdotool does
    not read its UTF-8 title; xwininfo does, in a UTF-8 locale."""
    listed = subprocess.run(["xwininfo", "-root", "-children"], env=dict(env, LC_ALL="C.UTF-8"),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return '"エラー":'.encode() in listed.stdout


def wait_for(check, game_process, limit=60.0):
    """Asks check() every 0.05 s until it holds, for limit seconds at most,
    while the game runs; returns whether it held."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and game_process.poll() is None:
        if check():
            return True
        time.sleep(0.05)
    return False


def wait_for_game_window(env, game_process, limit=60.0):
    """The game's window id once it is on the display, or None. Asked again
    until found: a window that goes while xdotool walks the tree (SDL makes
    and drops some at the start) ends that search."""
    found = [None]

    def look():
        found[0] = game_window(env)
        return found[0] is not None

    wait_for(look, game_process, limit)
    return found[0]


def wait_for_window(env, game_process, limit=60.0):
    """Waits until the game's window is on the display (the game has started)."""
    return wait_for_game_window(env, game_process, limit) is not None


def end_or_keep_stacks(game_process, timeout, stacks):
    """The game's exit code once it ends by itself within timeout seconds; past
    that its stacks are kept, its group killed, and None returned."""
    try:
        return game_process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        try:
            keep_stacks(game_process.pid, stacks)
        except (OSError, subprocess.SubprocessError):
            pass
        os.killpg(game_process.pid, signal.SIGKILL)
        game_process.wait()
        return None


def sanitizer_logs(env, work):
    """Where a sanitizer build writes its reports, when the game cannot say
    them on a standard error it does not have: files in the run's folder."""
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in env:
            env[name] = env[name] + ":log_path=" + os.path.join(work, "sanitizer")


def sanitizer_logged(work):
    """The first sanitizer report among the files sanitizer_logs named."""
    for name in sorted(os.listdir(work)):
        if name.startswith("sanitizer."):
            with open(os.path.join(work, name), "rb") as f:
                found = sanitizer_report(f.read())
            if found:
                return f"{found} (in {name})"
    return ""


SANITIZER_REPORTS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:")


def sanitizer_report(errors):
    """The first sanitizer report in what the game wrote on standard error."""
    for report in SANITIZER_REPORTS:
        if report in errors:
            return report.decode()
    return ""


def finish_run(work, artifacts, index, problem, what):
    """Removes a run's work folder, keeping it in the artifacts when the run
    failed; returns the run's line."""
    if problem:
        kept = os.path.join(artifacts, f"run{index}")
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(work, kept)
        what += f": FAIL, {problem} (kept in {kept})"
    shutil.rmtree(work, ignore_errors=True)
    return what


def run_all(count, one_run, parallel):
    """Runs one_run(index) for every index below count, parallel at a time;
    one_run returns (passed, line, detail). Prints each line as its run ends
    and returns the results in the order they ended; a run that raises counts
    as failed, with None for its detail."""
    results = []
    lock = threading.Lock()
    next_run = [0]

    def worker():
        while True:
            with lock:
                index = next_run[0]
                if index >= count:
                    return
                next_run[0] += 1
            try:
                result = one_run(index)
            except Exception as error:  # a fault of the run itself fails it too
                result = (False, f"run {index}: FAIL, the run itself broke: {error!r}", None)
            with lock:
                results.append(result)
                print(result[1], flush=True)

    threads = [threading.Thread(target=worker) for _ in range(max(1, parallel))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results
