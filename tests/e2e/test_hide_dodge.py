"""These tests dodge the pointer to the left place and back, on the primary monitor
of a changing X screen. Hiding when full is tst_meter's and test_window_manager's."""

import pytest

from desktop import monitor_geometry
from processes import stays, wait_equal
from program import HEIGHT, LEFT_PLACE, TOP, WIDTH, settings_ini, wait_placed


def _text_at(place):
    x, y = place
    return x + WIDTH // 2, y + HEIGHT // 2


def test_pointer_over_the_text_dodges_left_and_back(launch):
    run = launch(settings_ini(MoveMouseOver="1"))
    desktop, program = run.desktop, run.program
    right = wait_placed(run)
    desktop.move_pointer(*_text_at(right))
    wait_equal(program.place, (LEFT_PLACE, TOP), "the meter's place")
    assert program.on_every_workspace(), "still on every workspace after a dodge"
    desktop.move_pointer(*_text_at((LEFT_PLACE, TOP)))
    wait_equal(program.place, right, "the meter's place")


def test_a_smaller_screen_keeps_the_meter_at_its_right_place(launch):
    run = launch(settings_ini(MoveMouseOver="0"), screen="1280x1024")
    x, y = wait_placed(run)
    # The screen shrinks as if an external monitor were unplugged: Xvfb knows only its start size until told another.
    run.desktop.tool("xrandr", "--newmode", "1024x768", "63.50", "1024", "1072", "1176", "1328",
                     "768", "771", "775", "798", "-hsync", "+vsync")
    run.desktop.tool("xrandr", "--addmode", "screen", "1024x768")
    run.desktop.tool("xrandr", "--output", "screen", "--mode", "1024x768")
    # The right place keeps its distance from the work area's right edge.
    wait_equal(run.program.place, (x - (1280 - 1024), y), "the meter's place")


# Each layout puts a laptop and an external monitor on one X screen; "*" marks the primary.
LAYOUTS = {
    "primary-right": ("1280x800", ["LEFT 640x800+0+0", "*RIGHT 640x800+640+0"]),
    "other-lower-left": ("2560x1024", ["*RIGHT 1280x1024+1280+0", "LEFT 1280x512+0+512"]),
}


def _placed_on(run, monitor):
    """Waits until the meter stands at its right place atop a monitor "NAME WxH+X+Y" without panels;
    returns that place and the monitor's left place."""
    _, (width, height, x, y) = monitor_geometry(monitor)
    return wait_placed(run, (x, y, width, height)), _left_place_on(monitor)


def _left_place_on(monitor):
    _, (_, _, x, y) = monitor_geometry(monitor)
    return x + LEFT_PLACE, y + TOP


@pytest.mark.parametrize("screen, monitors", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_starts_and_dodges_on_the_primary_monitor(launch, screen, monitors):
    run = launch(settings_ini(MoveMouseOver="0"), screen=screen, monitors=monitors)
    right, left = _placed_on(run, next(m for m in monitors if m.startswith("*")))
    run.desktop.click(*_text_at(right))
    wait_equal(run.program.place, left, "the meter's place")


def test_follows_the_primary_monitor_at_its_side(launch):
    laptop, external = "LEFT 640x800+0+0", "RIGHT 640x800+640+0"
    run = launch(settings_ini(MoveMouseOver="0"), monitors=["*" + laptop])
    desktop, program = run.desktop, run.program
    right, left = _placed_on(run, laptop)
    desktop.click(*_text_at(right))
    wait_equal(program.place, left, "the meter's place")

    def replug(monitor):
        desktop.unplug_monitor(monitor.lstrip("*").split()[0])
        desktop.plug_monitor(monitor)

    # Docking adds a new monitor and makes it the primary one in the same change.
    desktop.plug_monitor("*" + external)
    wait_equal(program.place, _left_place_on(external), "the left place on the new primary")
    # A dock switching goes through ten layouts within a second, the primary going
    # back and forth. The last one names it: with none named, which monitor Qt takes
    # depends on which of the changes it saw.
    for index in range(10):
        replug("*" + (laptop if index % 2 else external))
    wait_equal(program.place, left, "the left place on the final primary")
    replug("*" + external)
    wait_equal(program.place, _left_place_on(external), "the left place on the new primary")
    # Once the screens have settled, the next change measures the meter from the corner it was put against.
    stays(lambda: program.place() == _left_place_on(external), 0.5, "the meter stays at the left place")
    # The primary is unplugged while the meter shows on it, then the other one too.
    desktop.unplug_monitor("RIGHT")
    wait_equal(program.place, left, "the left place on the remaining monitor")
    desktop.unplug_monitor("LEFT")
    stays(lambda: program.place() == left, 0.5, "the meter stays at the left place of the screen's own output")
