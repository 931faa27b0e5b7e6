#!/usr/bin/env python3
"""Runs a command and tells how it opened the files given: inotify counts each open, each close
of an open that could write and each close of one that could not.

Usage: watch_opens.py FILE... -- COMMAND [ARG...]
Prints one line per file, "FILE opens=N written=N read=N", then "status=N" (the command's exit
status; 124 when it ran out of its time, as timeout(1) says). Standard error of the command goes
to this one's; its standard input and output are /dev/null.
"""

import ctypes
import os
import struct
import subprocess
import sys

IN_OPEN = 0x20
IN_CLOSE_WRITE = 0x08
IN_CLOSE_NOWRITE = 0x10
TIME_LIMIT = 20


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    files, command = argv[:split], argv[split + 1:]
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    if fd < 0:
        sys.exit("inotify_init1: " + os.strerror(ctypes.get_errno()))
    watches = {}
    for name in files:
        wd = libc.inotify_add_watch(fd, os.fsencode(name), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)
        if wd < 0:
            sys.exit("inotify_add_watch %s: %s" % (name, os.strerror(ctypes.get_errno())))
        watches[wd] = name
    try:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                timeout=TIME_LIMIT).returncode
    except subprocess.TimeoutExpired:
        status = 124
    counts = {name: [0, 0, 0] for name in files}
    while True:
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            break
        offset = 0
        while offset < len(data):
            wd, mask, _cookie, length = struct.unpack_from("iIII", data, offset)
            offset += 16 + length
            name = watches.get(wd)
            if name is None:
                continue
            for slot, bit in enumerate((IN_OPEN, IN_CLOSE_WRITE, IN_CLOSE_NOWRITE)):
                if mask & bit:
                    counts[name][slot] += 1
    for name in files:
        opens, written, read = counts[name]
        print("%s opens=%d written=%d read=%d" % (name, opens, written, read))
    print("status=%d" % status)


if __name__ == "__main__":
    main(sys.argv[1:])
