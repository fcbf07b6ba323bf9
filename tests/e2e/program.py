"""The tests run the built program in an application folder of their own and read what it shows."""

import re
import shutil
import subprocess
import time

from desktop import luminance
from processes import wait_equal, wait_until

WINDOW_CLASS = "Dimmerling"
TITLE = "Dimmerling"
KEYS = ("MoveMouseOver", "EnableSettings", "EnableTray", "HideWhenFull", "WarnBelow20", "ShowPercentage")
SHIPPED = dict.fromkeys(KEYS, "1") | {"HideWhenFull": "0"}

# The meter is 257x17 px and stands at y = 2, at the right place near the work
# area's right edge (tst_meter checks where that is), or at the left place x = 17.
WIDTH, HEIGHT, TOP, LEFT_PLACE = 257, 17, 2, 17


def wait_placed(run, area=None):
    """Waits until the meter stands where it asked to at its start, the right place, atop the area
    (x, y, width, height; the work area unless given); returns that place."""
    asked = wait_until(run.program.asked_place, "the place the meter asks for")
    wait_equal(run.program.place, asked, "the meter's place")
    area = area or run.desktop.work_area()
    x, y, width, _ = area
    assert x <= asked[0] <= x + width - WIDTH and asked[1] == y + TOP, f"the meter at {asked}, atop {area}"
    return asked


def alpha_for(charge):
    """Returns the meter's alpha at a charge in %: 50 when full, 250 when empty."""
    return (100 - charge) * 2 + 50


def settings_ini(**values):
    """Returns a settings file with the six keys, as shipped ("1" but HideWhenFull "0") unless given."""
    values = {**SHIPPED, **values}
    lines = ["[PowerMenu]"] + [f"{key}={values[key]}" for key in KEYS]
    return ("\n".join(lines) + "\n").encode()


def text_pixels(meter):
    """Returns where a picture of the meter is dark well inside: only the percentage is drawn dark."""
    x0, y0 = 40, 3
    return [(x0 + x, y0 + y) for y, row in enumerate(meter.rows(y0, HEIGHT - 3, x0, WIDTH - 40))
            for x, p in enumerate(row) if luminance(p) < 100]


class Program:
    def __init__(self, processes, desktop, battery, folder, binary):
        self.processes = processes
        self.desktop = desktop
        self.battery = battery
        self.folder = folder
        self.binary = binary
        self.process = None
        self.meter = None

    def lay_out(self, settings):
        """The folder holds a copy of the program and these settings bytes."""
        self.folder.mkdir()
        # A copy, not a link: the program finds its settings beside its real path.
        shutil.copy2(self.binary, self.folder / "dimmerling")
        (self.folder / "settings.ini").write_bytes(settings)

    def env(self, **changes):
        """Returns the environment the program starts in, with changes."""
        runtime = self.folder.parent / "xdg-runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        return dict(self.desktop.env, DBUS_SYSTEM_BUS_ADDRESS=self.battery.address, XDG_RUNTIME_DIR=str(runtime),
                    QT_QPA_PLATFORM="xcb", **changes)

    def start(self):
        self.process = self.processes.start("dimmerling", [str(self.folder / "dimmerling")], self.env(),
                                            cwd=self.folder.parent)
        self.meter = wait_until(self._find_meter, "the meter window")

    def command(self, *args, env=None):
        """Runs the program's copy with args in env (the desktop's by default) until it ends."""
        return subprocess.run([str(self.folder / "dimmerling"), *args], env=env or self.desktop.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=10)

    def _find_meter(self):
        assert self.process.poll() is None, f"the program ended with status {self.process.returncode}"
        for window in self.desktop.windows_named(f"^{TITLE}$", visible=False, pid=self.process.pid):
            geometry = self.desktop.geometry(window)
            if geometry and (geometry.width, geometry.height) == (WIDTH, HEIGHT):
                return window
        return None

    # The methods below tell what the user sees of it. ----------------------

    def place(self):
        """Returns the meter's (x, y) when shown, else None."""
        geometry = self.desktop.geometry(self.meter)
        return (geometry.x, geometry.y) if geometry and geometry.viewable else None

    def shown(self):
        return self.place() is not None

    def asked_place(self):
        """Returns where the meter last asked to stand (Qt tells the window manager in WM_NORMAL_HINTS), else None."""
        hints = self.desktop.property(self.meter, "WM_NORMAL_HINTS") or ""
        found = re.search(r"specified location: (-?\d+), (-?\d+)", hints)
        return (int(found[1]), int(found[2])) if found else None

    def on_every_workspace(self):
        desktop = self.desktop.property(self.meter, "_NET_WM_DESKTOP")
        state = self.desktop.property(self.meter, "_NET_WM_STATE") or ""
        return desktop == "4294967295" or "_NET_WM_STATE_STICKY" in state

    def boxes(self, title):
        """Returns the shown windows of the program titled exactly title, the meter aside."""
        return [w for w in self.desktop.windows_named(f"^{title}$", pid=self.process.pid) if w != self.meter]

    def tray_icons(self):
        return self.desktop.tray_icons(WINDOW_CLASS)

    def wait_alpha(self, expected):
        wait_equal(lambda: self.desktop.alpha(self.meter), expected, "the meter's alpha")

    def wait_exit(self, timeout):
        """Returns the exit status, and how long the program took to end, in s."""
        began = time.monotonic()
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs {timeout} s later") from None
        return status, time.monotonic() - began
