"""A pointer for a wlroots compositor that has none (a headless sway): a virtual pointer
(wlr-virtual-pointer), spoken on the Wayland socket directly, that clicks at each "x y" line read
from standard input (the left button; "x y right" the right one), until its end. One pointer for
the whole session: clients take a pointer as it comes, and one that came and went with each click
would lose them events.
Usage: virtual-pointer.py <output width> <output height>"""

import os
import socket
import struct
import sys
import time

DISPLAY, REGISTRY, SYNC, MANAGER, POINTER = 1, 2, 3, 4, 5
MANAGER_INTERFACE = "zwlr_virtual_pointer_manager_v1"
BUTTONS = {"left": 0x110, "right": 0x111}
# Time for the client under the pointer to take its entering before the button.
SETTLE_S = 0.5


def words(*values):
    return struct.pack(f"<{len(values)}I", *values)


def text(value):
    raw = value.encode() + b"\0"
    return words(len(raw)) + raw + b"\0" * (-len(raw) % 4)


class Connection:
    def __init__(self):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"]))

    def send(self, target, opcode, payload=b""):
        self.socket.sendall(words(target, (8 + len(payload)) << 16 | opcode) + payload)

    def globals(self):
        """The registry's global names by interface, once the compositor has sent them all."""
        self.send(DISPLAY, 1, words(REGISTRY))
        self.send(DISPLAY, 0, words(SYNC))
        names, pending = {}, b""
        while True:
            pending += self.socket.recv(65536)
            while len(pending) >= 8:
                target, header = struct.unpack_from("<II", pending)
                size = header >> 16
                if len(pending) < size:
                    break
                message, pending = pending[8:size], pending[size:]
                if target == SYNC:
                    return names
                if target == REGISTRY and header & 0xFFFF == 0:
                    name, length = struct.unpack_from("<II", message)
                    names[message[8:8 + length - 1].decode()] = name


def main():
    width, height = map(int, sys.argv[1:3])
    wayland = Connection()
    name = wayland.globals()[MANAGER_INTERFACE]
    wayland.send(REGISTRY, 0, words(name) + text(MANAGER_INTERFACE) + words(1, MANAGER))
    wayland.send(MANAGER, 0, words(0, POINTER))

    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    for line in sys.stdin:
        x, y, *button = line.split()
        x, y, button = int(x), int(y), BUTTONS[button[0] if button else "left"]
        wayland.send(POINTER, 1, words(now(), x, y, width, height))
        wayland.send(POINTER, 4)
        time.sleep(SETTLE_S)
        for pressed in (1, 0):
            wayland.send(POINTER, 2, words(now(), button, pressed))
            wayland.send(POINTER, 4)
        # Parked at the bottom, where screenshots of the top leave out the cursor it draws.
        time.sleep(SETTLE_S)
        wayland.send(POINTER, 1, words(now(), width // 2, height - 1, width, height))
        wayland.send(POINTER, 4)


if __name__ == "__main__":
    main()
