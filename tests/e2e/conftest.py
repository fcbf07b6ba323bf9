"""End-to-end tests of the built program on a private X11 desktop and system bus.

Run by CTest (label e2e):  python3 -m pytest tests/e2e --program build/src/dimmerling
    --artefacts build/tests/e2e/artefacts
"""

import contextlib
import pathlib
import re
import shutil
from types import SimpleNamespace

import pytest

from desktop import Desktop
from processes import Processes
from program import Program
from upower import UPowerMock

HERE = pathlib.Path(__file__).parent


def pytest_addoption(parser):
    parser.addoption("--program", required=True, type=pathlib.Path, help="the built dimmerling")
    parser.addoption("--artefacts", type=pathlib.Path, default=pathlib.Path("e2e-artefacts"),
                     help="where failed tests leave their logs and a screenshot")


def pytest_sessionstart(session):
    # Evidence left by an earlier run must not be mistaken for this one's.
    shutil.rmtree(session.config.getoption("--artefacts"), ignore_errors=True)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if outcome.get_result().failed:
        item.e2e_failed = True


@pytest.fixture
def launch(request, tmp_path):
    """launch(settings=bytes, charge=%, on_ac=bool, tray=edge|None, screen="WxH", theme=qt6ct scheme|None,
    monitors=["NAME WxH+X+Y", ...]|None, wm="openbox"|"xfwm4"|"jwm"|"fluxbox"|"i3")
    -> run with .desktop, .battery, .program.

    Starts Xvfb, the window manager, xcompmgr, trayer when tray is given, a system bus with
    the UPower mock, then the program in a fresh folder; waits for the meter.
    """
    logs = tmp_path / "logs"
    logs.mkdir()
    processes = Processes(logs)
    runs = []

    def start(settings, charge=100, on_ac=False, tray=None, screen="1280x800", theme=None, monitors=None,
              wm="openbox"):
        assert not runs, "one program per test"
        desktop = Desktop(processes, tmp_path, screen=screen, tray_edge=tray, theme=theme, monitors=monitors, wm=wm)
        battery = UPowerMock(processes, HERE / "system-bus.conf")
        program = Program(processes, desktop, battery, tmp_path / "app", request.config.getoption("--program"))
        runs.append(SimpleNamespace(desktop=desktop, battery=battery, program=program))
        # The mock's start-up overlaps the desktop's.
        battery.spawn()
        desktop.start()
        battery.ready(charge, on_ac)
        program.lay_out(settings)
        program.start()
        return runs[0]

    yield start

    failed = getattr(request.node, "e2e_failed", False)
    try:
        if failed and runs and runs[0].desktop.env:
            with contextlib.suppress(Exception):  # the evidence must not hide the failure
                runs[0].desktop.tool("import", "-silent", "-window", "root", str(logs / "screen.png"))
    finally:
        for run in runs:
            run.battery.close()
        processes.stop_all()
    if failed:
        shutil.copytree(logs, request.config.getoption("--artefacts") / re.sub(r"[^\w.-]+", "_", request.node.name))
