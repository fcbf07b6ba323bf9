"""These tests check the start-up place, size, stacking and opacity as the X server
shows them, one gauge per display and user, and the commands that reach it."""

import signal
import subprocess
import time

import pytest

from processes import read_line, stays, stop, wait_equal, wait_until
from program import HEIGHT, WIDTH, alpha_for, settings_ini, text_pixels, wait_placed

# The dark theme's button text is white: the percentage must still be drawn dark.
@pytest.mark.parametrize("screen, tray, charge, theme", [
    ("1280x800", None, 100, "darker"),
    ("1024x768", "right", 0, None),
])
def test_starts_at_the_right_place_above_others_at_the_charge_opacity(launch, screen, tray, charge, theme):
    # The warning box is off: it would cover the meter.
    run = launch(settings_ini(WarnBelow20="0"), charge=charge, tray=tray, screen=screen, theme=theme)
    desktop, program = run.desktop, run.program
    x, y = wait_placed(run)
    geometry = desktop.geometry(program.meter)
    assert (geometry.width, geometry.height) == (WIDTH, HEIGHT)
    assert "_NET_WM_STATE_ABOVE" in desktop.property(program.meter, "_NET_WM_STATE")
    program.wait_alpha(alpha_for(charge))
    wait_until(lambda: text_pixels(desktop.grab(program.meter)), "the percentage drawn")
    if tray == "right":
        # The place counts from the work area's right edge: the panel gone, the meter follows that edge.
        narrow = desktop.work_area()[2]
        desktop.tool("xkill", "-id", str(desktop.tray_panel()))
        wide = wait_until(lambda: desktop.work_area()[2] != narrow and desktop.work_area()[2], "the panel gone")
        wait_equal(program.place, (x + wide - narrow, y), "the meter's place without the panel")


def _on_top(desktop, window, x, y):
    """Whether the window (in its frame, if it has one) is on top at x, y."""
    top = desktop.topmost_at(x, y)
    return top is not None and (top == window or f"{window:#x} " in desktop.tree("-id", str(top)))


# Under i3 the window is tiled over the whole screen first, then made floating, then i3 restarts.
@pytest.mark.parametrize("wm", ["openbox", "i3"])
def test_stays_above_a_window_the_user_brings_to_the_front(launch, wm):
    run = launch(settings_ini(), wm=wm)
    desktop, program = run.desktop, run.program
    x, y = wait_placed(run)
    run.desktop.processes.start("xev", ["xev", "-geometry", f"400x200+{x - 100}+0"], desktop.env)
    window = wait_until(lambda: desktop.windows_named("^Event Tester$"), "the other window")[0]
    desktop.activate(window)
    wait_until(lambda: _on_top(desktop, window, x - 50, y + 5), "the other window in front")
    wait_until(lambda: _on_top(desktop, program.meter, x + 5, y + 5), "the meter above the active window")
    if wm == "i3":
        # The window floats over the gauge's place: i3 stacks floating windows above tiled ones.
        desktop.tool("i3-msg", f"[id={window}] floating enable, move position {x - 100} px 0 px")
        wait_equal(lambda: desktop.geometry(window).width, 400, "the floating window's width")
        assert _on_top(desktop, window, x - 50, y + 5), "the floating window in front"
        wait_until(lambda: _on_top(desktop, program.meter, x + 5, y + 5), "the meter above the floating window")
        # Restarted ($mod+Shift+r), i3 makes its frames anew, above every window there is.
        frame = desktop.parent(window)
        desktop.tool("i3-msg", "restart")
        wait_until(lambda: desktop.parent(window) != frame, "i3 restarted")
        wait_until(lambda: _on_top(desktop, program.meter, x + 5, y + 5), "the meter above i3's new frames")
    stays(lambda: _on_top(desktop, program.meter, x + 5, y + 5), 0.3, "the meter on top")


def _blend(colour, alpha, under):
    return tuple(round(c * alpha / 255 + u * (255 - alpha) / 255) for c, u in zip(colour, under))


def test_the_screen_shows_the_meter_translucent_as_the_battery_changes(launch):
    run = launch(settings_ini(WarnBelow20="0"), charge=100)
    desktop, program = run.desktop, run.program
    x, y = wait_until(program.place, "the meter shown")
    # Changes after the window shows reach the X server: Qt may hold back a lone opacity change.
    for charge in (100, 50, 0, 99):
        run.battery.set_charge(charge)
        program.wait_alpha(alpha_for(charge))
        # The pixel lies inside the bar's left end, away from the text and the outline.
        own = desktop.grab(program.meter).pixel(5, 8)
        seen = {}

        def composited():
            screen = desktop.grab()
            seen["pixel"] = screen.pixel(x + 5, y + 8)
            seen["expected"] = _blend(own, alpha_for(charge), screen.pixel(x + 5, y + HEIGHT + 10))
            return all(abs(s - e) <= 2 for s, e in zip(seen["pixel"], seen["expected"]))

        wait_until(composited, f"the composited pixel at {charge} %", detail=lambda: seen)


# The gauge is started again from a shell that exports only DISPLAY (ssh, su), or one whose
# runtime folder cannot be written; other spellings are tst_singleinstance's.
@pytest.mark.parametrize("again", [
    lambda env, number: {"PATH": env["PATH"], "DISPLAY": f":{number}"},
    lambda env, number: dict(env, XDG_RUNTIME_DIR="/proc"),
], ids=["only-DISPLAY", "a-runtime-folder-that-cannot-be-written"])
def test_a_second_start_is_refused_however_it_is_started(launch, again):
    run = launch(settings_ini())
    result = run.program.command(env=again(run.program.env(), run.desktop.display.lstrip(":")))
    assert result.returncode == 1
    assert result.stderr.decode() == (f"dimmerling: already running on display {run.desktop.display}; "
                                      "not starting a second gauge\n")
    assert run.program.process.poll() is None


def test_the_menu_commands_reach_the_gauge_however_it_is_shown(launch):
    # The shipped settings make the gauge jump away from a right click.
    run = launch(settings_ini())
    dialogs = (("--settings", "Dimmerling Settings"), ("--about", "About Dimmerling"))
    for option, title in dialogs:
        result = run.program.command(option)
        assert (result.returncode, result.stderr) == (0, b"")
        wait_until(lambda: run.program.boxes(title), title)
    # Asked again from another workspace, each open dialog comes there.
    run.desktop.tool("xdotool", "set_desktop", "1")
    wait_until(lambda: not run.program.boxes(dialogs[0][1]), "the dialogs left on the first workspace")
    for option, title in dialogs:
        assert run.program.command(option).returncode == 0
        wait_until(lambda: run.program.boxes(title), f"{title} on the second workspace")
    assert run.desktop.root_property("_NET_CURRENT_DESKTOP") == "1", "the user stays on the second workspace"
    assert run.program.command("--quit").returncode == 0
    # --quit returns once the gauge is gone: a start right after it is not refused.
    run.program.start()
    stop(run.program.process)
    result = run.program.command("--about")
    assert result.returncode == 1
    assert result.stderr.decode() == f"dimmerling: no gauge of this user runs on display {run.desktop.display}\n"


def test_settings_switched_off_cannot_be_opened_by_the_command_either(launch):
    run = launch(settings_ini(EnableSettings="0"))
    result = run.program.command("--settings")
    assert (result.returncode, result.stderr.decode()) == (
        1, "dimmerling: Settings is switched off (EnableSettings=0); an edit of the settings file counts "
           "from the gauge's next start\n")
    # The gauge takes commands in order: once its about box shows, a settings dialog would have shown too.
    assert run.program.command("--about").returncode == 0
    wait_until(lambda: run.program.boxes("About Dimmerling"), "About Dimmerling")
    assert not run.program.boxes("Dimmerling Settings")


def _stopped_session_bus(run):
    """A session bus whose daemon takes connections but never answers, as one stopped with SIGSTOP."""
    daemon = run.desktop.processes.start("stopped-bus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                         run.desktop.env, stdout=subprocess.PIPE)
    address = read_line(daemon.stdout.fileno(), "session bus")
    daemon.send_signal(signal.SIGSTOP)
    return daemon, address


def _catches_sigterm(pid):
    with open(f"/proc/{pid}/status") as status:
        caught = next(line for line in status if line.startswith("SigCgt:"))
    return int(caught.split()[1], 16) & (1 << (signal.SIGTERM - 1))


def test_a_stopped_session_bus_neither_hides_the_gauge_nor_keeps_sigterm_out(launch, tmp_path):
    run = launch(settings_ini())
    assert run.program.command("--quit").returncode == 0
    daemon, address = _stopped_session_bus(run)
    try:
        env = run.program.env(DBUS_SESSION_BUS_ADDRESS=address)
        # Before the window shows, once main() runs: the program is still looking at the bus.
        early = run.desktop.processes.start("early", [str(run.program.folder / "dimmerling")], env)
        wait_until(lambda: _catches_sigterm(early.pid), "the program catching SIGTERM")
        assert not run.desktop.windows_named("^Dimmerling$", visible=False, pid=early.pid)
        early.send_signal(signal.SIGTERM)
        assert early.wait(2) == 0
        began = time.monotonic()
        run.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = address
        run.program.start()
        wait_until(run.program.place, "the meter shown", timeout=2)
        assert time.monotonic() - began < 2
        said = (tmp_path / "logs" / "dimmerling.log").read_text().splitlines()
        assert [line for line in said if "session bus" in line] == [
            "dimmerling: the session bus does not answer: running without it "
            "(no screen readers, the tray icon only in an XEmbed tray)"]
        run.program.process.send_signal(signal.SIGTERM)
        assert run.program.wait_exit(1)[0] == 0
    finally:
        daemon.send_signal(signal.SIGCONT)
