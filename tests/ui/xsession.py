"""A private X display for driving ZUNK as a person does: Xvfb, a window manager and the X tools.

Every process started here is stopped again by close(), whatever happened before.
"""

import ctypes
import os
import re
import select
import signal
import subprocess
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xmessage", "import", "convert")

# The project's one Xvfb launcher, shared with the benchmarks and the X11 test runner.
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib", "xvfb.sh")

# The programs run with an ordinary system PATH, whatever the PATH of the test runner.
USER_PATH = "/usr/local/bin:/usr/bin:/bin"

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768


class Failure(Exception):
    """Something a person would have noticed: the test fails with this message."""


def missing_tools():
    """The tools of TOOLS that are not installed."""
    return [tool for tool in TOOLS
            if not any(os.access(os.path.join(folder, tool), os.X_OK) for folder in USER_PATH.split(os.pathsep))]


def wait_until(probe, what, timeout=20.0, interval=0.03):
    """Polls probe() until it gives something true and returns that; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)



def wait_until_none(problems, what, timeout=20.0, interval=0.03):
    """Polls problems() until it lists nothing; fails with the last list's first findings."""
    last = []

    def clean():
        last[:] = problems()
        return not last

    try:
        wait_until(clean, what, timeout=timeout, interval=interval)
    except Failure as error:
        shown = "; ".join(last[:8]) + (f"; and {len(last) - 8} more" if len(last) > 8 else "")
        raise Failure(f"{error}: {shown}") from None

class XSession:
    """Xvfb on a free display with openbox on it (or with no window manager at all), and the processes
    started on that display."""

    def __init__(self, home, window_manager=True):
        self.home = home
        self.window_manager = window_manager
        self.display = None
        self._processes = []  # (name, Popen), stopped in reverse order
        self._logs = []

    # -- start and stop --------------------------------------------------------------------------

    def start(self):
        """Starts Xvfb on the first free display with a window manager on it, through the project's launcher."""
        read_end, write_end = os.pipe()
        try:
            # The launcher prints the display once the server and the window manager are up, and
            # keeps both until it is stopped or its standard input closes. A TERM, not a KILL,
            # when the test dies, so that it still stops what it started.
            wm = ["--wm"] if self.window_manager else []
            self._spawn("Xvfb", ["bash", LAUNCHER, *wm, "--size", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "--serve"],
                        env=self._base_env(), stdin=subprocess.PIPE, stdout=write_end,
                        death_signal=signal.SIGTERM)
            os.close(write_end)
            write_end = -1
            self.display = self._read_display_number(read_end)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        wait_until(lambda: self.tool_ok(["xprop", "-root", "-notype", "_NET_SUPPORTED"]) is not None,
                   "the X server to accept clients")
        if self.window_manager:
            wait_until(self._window_manager_name, "the window manager to take the display")

    def spawn_program(self, name, argv, cwd, path_first=None):
        """Starts a program on the display with a user's environment and nothing else; returns its Popen.
        path_first is a folder searched before the system's on PATH (a stand-in for an installed program)."""
        env = self.user_env()
        if path_first:
            env["PATH"] = path_first + os.pathsep + env["PATH"]
        return self._spawn(name, argv, env=env, cwd=cwd)

    def close(self):
        """Stops every process started here, the newest first: TERM, then KILL after a grace time."""
        for name, process in reversed(self._processes):
            stop(process)
        self._processes.clear()
        for log in self._logs:
            log.close()
        self._logs.clear()

    def log_text(self, name):
        """What the process called name wrote to stdout and stderr so far."""
        path = os.path.join(self.home, f"{name}.log")
        try:
            with open(path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def _spawn(self, name, argv, env, cwd=None, stdin=subprocess.DEVNULL, stdout=None, death_signal=signal.SIGKILL):
        log = open(os.path.join(self.home, f"{name}.log"), "wb")
        self._logs.append(log)
        # A session of its own, so that stopping the group stops whatever the program started.
        process = subprocess.Popen(argv, stdin=stdin, stdout=log if stdout is None else stdout,
                                   stderr=log if stdout is not None else subprocess.STDOUT,
                                   env=env, cwd=cwd or self.home, start_new_session=True,
                                   preexec_fn=lambda: _die_with_parent(death_signal))
        self._processes.append((name, process))
        return process

    def _read_display_number(self, fd):
        deadline = time.monotonic() + 20
        text = b""
        while b"\n" not in text:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise Failure("Xvfb did not report its display: " + self.log_text("Xvfb"))
            chunk = os.read(fd, 64)
            if not chunk:
                raise Failure("Xvfb ended before it reported its display: " + self.log_text("Xvfb"))
            text += chunk
        return text.decode().strip()

    def _window_manager_name(self):
        check = self.tool_ok(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"])
        match = re.search(r"window id # (0x[0-9a-f]+)", check or "")
        if not match:
            return None
        return self.property_text(match.group(1), "_NET_WM_NAME")

    # -- environments ----------------------------------------------------------------------------

    def _base_env(self):
        return {"PATH": USER_PATH, "HOME": self.home, "LANG": "C.UTF-8"}

    def user_env(self):
        """What a person's desktop session gives a program: a home, a locale, a display and a runtime folder."""
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = self._base_env()
        env.update({"DISPLAY": self.display, "XDG_RUNTIME_DIR": runtime, "USER": "zunk-user",
                    "LOGNAME": "zunk-user", "SHELL": "/bin/sh"})
        return env

    # -- X tools ---------------------------------------------------------------------------------

    def tool(self, argv, timeout=10, input_bytes=None):
        """Runs an X tool on the display and returns its stdout as bytes; fails when it fails."""
        try:
            result = subprocess.run(argv, env=self.user_env(), input=input_bytes, capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise Failure(f"{argv[0]} did not finish within {timeout} s: {' '.join(argv)}") from error
        if result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout

    def tool_ok(self, argv):
        """Runs an X tool and returns its stdout as text, or None when it fails (for polling)."""
        try:
            return self.tool(argv).decode(errors="replace")
        except Failure:
            return None

    def xdotool(self, *args):
        """Sends real input (or asks about windows) through xdotool."""
        return self.tool(["xdotool", *[str(arg) for arg in args]]).decode(errors="replace")

    def property_text(self, window, name):
        """The value of a text property of a window without its quotes, or None when it is not set."""
        out = self.tool_ok(["xprop", "-id", str(window), "-notype", name]) or ""
        match = re.match(r'^\S+ = "(.*)"\s*$', out, re.S)
        return _unescape(match.group(1)) if match else None

    def property_values(self, window, name):
        """The comma-separated values of a property (atoms, cardinals, window ids) as strings."""
        out = self.tool_ok(["xprop", "-id", str(window), "-notype", name]) or ""
        if " = " not in out:
            return []
        return [value.strip() for value in out.split(" = ", 1)[1].split(",")]

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, as xwininfo reports it."""
        out = self.tool(["xwininfo", "-id", str(window)]).decode(errors="replace")
        number = {key: int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
                  for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        return (number["Absolute upper-left X"], number["Absolute upper-left Y"], number["Width"], number["Height"])

    def is_viewable(self, window):
        """Whether a window is mapped and visible on the screen."""
        out = self.tool_ok(["xwininfo", "-id", str(window)]) or ""
        return "Map State: IsViewable" in out

    def is_override_redirect(self, window):
        """Whether a window bypasses the window manager, as menus and tooltips do."""
        out = self.tool_ok(["xwininfo", "-id", str(window)]) or ""
        return "Override Redirect State: yes" in out

    def outermost_frame(self, window):
        """The window manager's frame around a top-level window: its ancestor just below the root."""
        current = str(window)
        while True:
            out = self.tool(["xwininfo", "-tree", "-id", current]).decode(errors="replace")
            root = re.search(r"Root window id: (0x[0-9a-f]+)", out).group(1)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1)
            if parent == root:
                return current
            current = parent

    def visible_windows(self, pid):
        """Ids of the viewable windows that belong to the process pid."""
        try:
            out = self.tool(["xdotool", "search", "--onlyvisible", "--pid", str(pid)])
        except Failure:
            return []  # xdotool fails when nothing matches
        return [line for line in out.decode().split() if line]

    def window_types(self, window):
        """The _NET_WM_WINDOW_TYPE atoms of a window."""
        return self.property_values(window, "_NET_WM_WINDOW_TYPE")

    def active_window(self):
        """The window that the window manager reports as active (without one, the window with the X input
        focus), as a decimal id string, or None."""
        if not self.window_manager:
            out = (self.tool_ok(["xdotool", "getwindowfocus"]) or "").strip()
            return out or None
        out = self.tool_ok(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"]) or ""
        match = re.search(r"window id # (0x[0-9a-f]+)", out)
        return str(int(match.group(1), 16)) if match else None

    def request_close(self, window, through_window_manager):
        """Asks for a window to close as the desktop does: through the window manager (_NET_CLOSE_WINDOW, as a
        pager or a taskbar sends it), or straight to the program (WM_DELETE_WINDOW, as a window manager sends
        it on a click of the close button)."""
        with _XDisplay(self.display) as x:
            if through_window_manager:
                x.send_client_message(x.root, window, "_NET_CLOSE_WINDOW", [0, 2, 0, 0, 0], to_root=True)
            else:
                x.send_client_message(int(window), window, "WM_PROTOCOLS",
                                      [x.atom("WM_DELETE_WINDOW"), 0, 0, 0, 0], to_root=False)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XDisplay:
    """A short connection of our own to the X server through Xlib, for what no X tool here sends."""

    CLIENT_MESSAGE = 33
    SUBSTRUCTURE_NOTIFY_AND_REDIRECT = (1 << 19) | (1 << 20)

    def __init__(self, display):
        self._xlib = ctypes.CDLL("libX11.so.6")
        self._xlib.XOpenDisplay.restype = ctypes.c_void_p
        self._xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._xlib.XInternAtom.restype = ctypes.c_ulong
        self._xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self._xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self._xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                          ctypes.POINTER(_XEvent)]
        self._xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._xlib.XOpenDisplay(display.encode())
        if not self._display:
            raise Failure(f"cannot open the display {display} through Xlib")
        self.root = self._xlib.XDefaultRootWindow(self._display)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._xlib.XCloseDisplay(self._display)

    def atom(self, name):
        return self._xlib.XInternAtom(self._display, name.encode(), 0)

    def send_client_message(self, destination, window, message, data, to_root):
        event = _XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = int(window)
        event.xclient.message_type = self.atom(message)
        event.xclient.format = 32
        for index, value in enumerate(data):
            event.xclient.data[index] = value
        mask = self.SUBSTRUCTURE_NOTIFY_AND_REDIRECT if to_root else 0
        if not self._xlib.XSendEvent(self._display, destination, 0, mask, ctypes.byref(event)):
            raise Failure(f"XSendEvent of {message} failed")
        self._xlib.XSync(self._display, 0)


def _unescape(text):
    """xprop writes bytes it cannot show in the locale as octal escapes; turn them back into UTF-8 text."""
    if "\\" not in text:
        return text
    raw = re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), text.encode("utf-8"))
    return raw.replace(b'\\"', b'"').replace(b"\\\\", b"\\").decode("utf-8", errors="replace")


def _die_with_parent(death_signal):
    """In the child before exec: even a test that is killed outright takes its processes with it."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, death_signal, 0, 0, 0)


def stop(process, grace=5.0):
    """Ends a process started with its own session: TERM to its group, KILL if it does not go."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)  # also whatever it left behind in its group
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass
