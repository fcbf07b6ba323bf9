"""What a window manager makes of the gauge: it never takes the keyboard,
stands at its place on every workspace, also after hiding when full, and has
no task-bar or pager entry (none in xfce4-panel's task list). Under openbox,
xfwm4, which heeds only requests, and fluxbox, which places windows itself
unless asked right; the click under jwm too, and under i3, where the gauge is
unmanaged, the click and the workspaces."""

import pytest

from desktop import TASK_LIST
from processes import wait_equal, wait_until
from program import LEFT_PLACE, settings_ini, wait_placed

WINDOW_MANAGERS = ["openbox", "xfwm4", "fluxbox"]


def _users_window(run):
    """A window of the user's, away from the gauge, with the keyboard."""
    desktop = run.desktop
    desktop.processes.start("xev", ["xev", "-geometry", "400x200+100+200"], desktop.env)
    window = wait_until(lambda: desktop.windows_named("^Event Tester$"), "the user's window")[0]
    desktop.activate(window)
    wait_equal(desktop.focus, window, "the user's window has the keyboard")
    return window


# jwm makes a window that lists WM_TAKE_FOCUS the active one on a click, whatever its input hint;
# i3 makes any window it manages its focused one when clicked.
@pytest.mark.parametrize("wm", WINDOW_MANAGERS + ["jwm", "i3"])
def test_a_click_dodges_and_leaves_the_keyboard_with_the_users_window(launch, wm):
    run = launch(settings_ini(MoveMouseOver="0"), wm=wm)
    desktop, program = run.desktop, run.program
    right = wait_placed(run)
    assert "input focus: False" in desktop.property(program.meter, "WM_HINTS")
    window = _users_window(run)
    desktop.click(right[0] + 128, right[1] + 9)
    # xfwm4 keeps a moved window's top 12 px down: only the left edge counts here.
    wait_until(lambda: (program.place() or [None])[0] == LEFT_PLACE, "the gauge at the left place")
    desktop.wait_for_window_manager(window)
    assert desktop.focus() == window
    assert desktop.active_window() == window


def _set_aside(program):
    """The gauge is on every workspace and out of task bars and pagers: asked of the window
    manager, or unmanaged (under i3), where no window manager hides it or lists it."""
    if program.desktop.geometry(program.meter).override_redirect:
        return True
    state = program.desktop.property(program.meter, "_NET_WM_STATE") or ""
    # fluxbox has no pager state.
    supported = program.desktop.root_property("_NET_SUPPORTED")
    return program.on_every_workspace() and all(
        name in state for name in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER") if name in supported)


@pytest.mark.parametrize("wm", WINDOW_MANAGERS + ["i3"])
def test_on_every_workspace_without_a_task_bar_entry_also_after_hiding(launch, wm):
    run = launch(settings_ini(HideWhenFull="1", MoveMouseOver="0"), charge=99, wm=wm)
    desktop, program = run.desktop, run.program
    right = wait_placed(run)
    wait_until(lambda: _set_aside(program), "the gauge on every workspace, out of task bars and pagers")
    desktop.switch_workspace(1)
    assert program.place() == right, "the gauge shows at its place on the second workspace"
    # Dodged, hidden when full and shown again on another workspace, the gauge stands where it was.
    desktop.click(right[0] + 128, right[1] + 9)
    wait_until(lambda: (program.place() or [None])[0] == LEFT_PLACE, "the gauge at the left place")
    left = program.place()
    run.battery.set_charge(100)
    wait_equal(program.shown, False, "the gauge hidden when full")
    desktop.switch_workspace(2)
    run.battery.set_charge(99)
    wait_equal(program.place, left, "the gauge shown again at the left place on the third workspace")
    wait_until(lambda: _set_aside(program), "the gauge again on every workspace, out of task bars and pagers")
    assert "WM_TAKE_FOCUS" not in desktop.property(program.meter, "WM_PROTOCOLS"), "asks for no focus when shown again"


@pytest.mark.parametrize("wm", WINDOW_MANAGERS)
def test_xfce_task_list_shows_only_the_users_window(launch, wm):
    run = launch(settings_ini(), tray=TASK_LIST, wm=wm)
    desktop, program = run.desktop, run.program
    wait_until(program.shown, "the gauge shown")
    _users_window(run)
    # The gauge came first: once the user's window shows as the active one, a button of the gauge's would too.
    wait_until(lambda: any(pressed for _, _, pressed in desktop.task_buttons()), "the user's window in the task list")
    buttons = desktop.task_buttons()
    assert len(buttons) == 1, f"one button, the user's window's: {buttons}"
