#!/usr/bin/env python3
"""Runs zunk-cli's command cases: each a folder of plain files that says what a command line does.

A case folder holds
  cmd       the arguments after zunk-cli, one line as a shell reads it ('#' lines above it say what
            the case shows); @DIR@ is the case's folder, @xNN the byte NN in a name
  setup     optional steps that make the inputs, one a line (see STEPS below)
  input/    optional files copied into the case's folder first
  exit      the expected exit status
  stdout    the expected standard output (absent: none); stdout.sha256 for a picture or a big one
  stderr    the expected standard error (absent: none); stderr.windows where zunk-cli.exe says
            it otherwise (read only with --windows)
  changes   what the command did to the folder, one entry a line (absent: nothing); a text file it
            wrote is in files/ under its path, anything else by checksum
Every entry of the folder the command does not list in changes must be as it was: the same type,
permission bits, inode and bytes.

Usage: run_cases.py --cli ZUNK_CLI --make-rom MAKE_TEST_ROM [--windows --setup-cli ZUNK_CLI] FOLDER...
(FOLDER: a group of cases, or one case). --windows runs zunk-cli.exe (a wrapper that starts it
under Wine) against the same expectations: a case that needs what only POSIX has is skipped, and
Windows' words for a missing file read as the C library's; --setup-cli makes the inputs.
With ZUNK_UPDATE_CASES=1 in the environment, the expectations are written from what the commands
do instead: for a deliberate change, to read in the diff before committing.
"""

import argparse
import difflib
import hashlib
import os
import random
import re
import shlex
import shutil
import socket
import stat
import subprocess
import sys
import tempfile

# A text file up to this size is kept whole in files/; a bigger one, or any other, by checksum.
TEXT_LIMIT = 16384
# The same for standard output, and at most this many text files in one case's files/.
STDOUT_LIMIT = 65536
TEXT_FILES = 12
# A file larger than this (a sparse one of a gigabyte, say) is told by its size and time, not read.
BIG = 16 << 20


def level_offset(level):
    """Where level n (1 to 112) lies in a ROM: after the header, 16 levels of 336 bytes an 8 KiB group."""
    return 16 + 8192 * ((level - 1) // 16) + 336 * ((level - 1) % 16)


def offset(word):
    """A byte offset: a number (0x for hexadecimal), or Ln+k for byte k of level n."""
    match = re.fullmatch(r"L(\d+)(?:\+(\d+))?", word)
    if match:
        return level_offset(int(match.group(1))) + int(match.group(2) or 0)
    return int(word, 0)


def name_bytes(word, work):
    """An argument or name as bytes: UTF-8, @DIR@ the case's folder, @xNN the byte NN."""
    data = word.replace("@DIR@", work).encode()
    return re.sub(rb"@x([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]), data)


def shown(path):
    """A path of the folder as the expectations write it: bytes that are no UTF-8 as @xNN."""
    return re.sub(r"[\udc80-\udcff]", lambda m: "@x%02x" % (ord(m.group(0)) - 0xDC00), os.fsdecode(path))


class Skip(Exception):
    """The system does not let this user make an input of the case."""


# Setup steps and names a Windows program cannot meet as a POSIX one does (a whole POSIX path
# starts with a slash, which a Windows program reads as an option).
POSIX_ONLY = re.compile(r"^(fifo|device|socket|link|hardlink) |@x[0-9a-fA-F]{2}|/proc/|@DIR@", re.M)
# What Windows (or Wine) says for a missing file, where the C library says "No such file or directory".
WINDOWS_WORDS = re.compile(rb": (File not found\.?|The system cannot find the (file|path) specified\.|Path not found\.?)$",
                           re.M)


class Case:
    def __init__(self, folder, cli, make_rom, setup_cli=None):
        self.folder = folder
        self.cli = cli
        self.setup_cli = setup_cli or cli
        self.make_rom = make_rom
        self.work = None

    def path(self, word):
        return os.path.join(os.fsencode(self.work), name_bytes(word, self.work))

    def new(self, word):
        """The path of an entry a step makes, its folders made first."""
        path = self.path(word)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    # STEPS: each setup line is one of these, its words as a shell splits them.
    def step_rom(self, name, seed="1"):
        """rom NAME [SEED]: a synthetic ROM from make-test-rom."""
        subprocess.run([sys.executable, self.make_rom, "--seed", seed, os.fsdecode(self.new(name))],
                       check=True, stdout=subprocess.DEVNULL)

    def step_junk(self, name, size, seed):
        """junk NAME SIZE SEED: seeded random bytes."""
        with open(self.new(name), "wb") as out:
            out.write(random.Random(int(seed)).randbytes(int(size)))

    def step_write(self, name, text):
        """write NAME TEXT: the text, with \\n, \\xNN and the like read as Python reads them."""
        with open(self.new(name), "wb") as out:
            out.write(text.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("latin-1"))

    def step_size(self, name, size):
        """size NAME SIZE: cut the file to SIZE bytes, or make it that large with a hole."""
        os.truncate(self.path(name), offset(size))

    def step_poke(self, name, where, hexbytes):
        """poke NAME OFFSET HEX: these bytes at the offset."""
        with open(self.path(name), "r+b") as file:
            file.seek(offset(where))
            file.write(bytes.fromhex(hexbytes))

    def step_xor(self, name, where, hexbytes, count="1", stride="0"):
        """xor NAME OFFSET HEX [COUNT STRIDE]: bytes changed by xor, COUNT times STRIDE bytes apart."""
        mask = bytes.fromhex(hexbytes)
        with open(self.path(name), "r+b") as file:
            for run in range(int(count)):
                file.seek(offset(where) + run * int(stride))
                data = file.read(len(mask))
                file.seek(offset(where) + run * int(stride))
                file.write(bytes(a ^ b for a, b in zip(data, mask)))

    def step_cell(self, name, level, cell, digits):
        """cell NAME LEVEL CELL DIGITS: the codes of a level's cells from CELL on (cells row by row from 0)."""
        with open(self.path(name), "r+b") as file:
            for k, digit in enumerate(digits):
                at = int(cell) + k
                where = level_offset(int(level)) + at // 2
                file.seek(where)
                byte = file.read(1)[0]
                code = int(digit, 16)
                byte = (byte & 0x0F) | (code << 4) if at % 2 == 0 else (byte & 0xF0) | code
                file.seek(where)
                file.write(bytes([byte]))

    def step_copy_level(self, source, level, name, into):
        """copy-level SOURCE LEVEL NAME INTO: the bytes of a level of one ROM into a level of another."""
        with open(self.path(source), "rb") as file:
            file.seek(level_offset(int(level)))
            data = file.read(336)
        with open(self.path(name), "r+b") as file:
            file.seek(level_offset(int(into)))
            file.write(data)

    def step_mkdir(self, name):
        """mkdir NAME: a folder, and those on the way."""
        os.makedirs(self.path(name), exist_ok=True)

    def step_copy(self, source, name):
        """copy SOURCE NAME: a copy of the bytes."""
        shutil.copyfile(self.path(source), self.new(name))

    def step_twin(self, source, name):
        """twin SOURCE NAME: a copy with the same modification time."""
        shutil.copy2(self.path(source), self.new(name))

    def step_touch(self, name, reference):
        """touch NAME REFERENCE: the modification time of another file."""
        info = os.stat(self.path(reference))
        os.utime(self.path(name), ns=(info.st_atime_ns, info.st_mtime_ns))

    def step_move(self, source, name):
        """move SOURCE NAME: renamed."""
        os.rename(self.path(source), self.new(name))

    def step_remove(self, name):
        """remove NAME: a file gone."""
        os.unlink(self.path(name))

    def step_chmod(self, mode, name):
        """chmod MODE NAME: permission bits, in octal."""
        os.chmod(self.path(name), int(mode, 8))

    def step_link(self, name, target):
        """link NAME TARGET: a symbolic link."""
        os.symlink(name_bytes(target, self.work), self.new(name))

    def step_hardlink(self, name, target):
        """hardlink NAME TARGET: another name of the same file."""
        os.link(self.path(target), self.new(name))

    def step_fifo(self, name):
        """fifo NAME: a named pipe."""
        os.mkfifo(self.new(name))

    def step_device(self, name):
        """device NAME: a character device like /dev/null."""
        try:
            os.mknod(self.new(name), stat.S_IFCHR | 0o666, os.makedev(1, 3))
        except PermissionError as error:
            raise Skip("this user may not make a device") from error

    def step_socket(self, name):
        """socket NAME: a socket bound to the name."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as bound:
            try:
                bound.bind(self.new(name))
            except OSError as error:
                raise Skip("a socket cannot be bound here") from error

    def step_zunk_cli(self, *arguments):
        """zunk-cli ARGUMENTS: a run of the program that must succeed (an export to edit, say)."""
        run = self.run_cli(arguments, self.setup_cli)
        if run.returncode != 0:
            raise RuntimeError("setup: zunk-cli %s: exit %d\n%s" % (shlex.join(arguments), run.returncode,
                                                                    run.stderr.decode(errors="replace")))

    def run_cli(self, arguments, cli=None):
        return subprocess.run([cli or self.cli] + [name_bytes(a, self.work) for a in arguments], cwd=self.work,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))

    def setup(self):
        inputs = os.path.join(self.folder, "input")
        if os.path.isdir(inputs):
            shutil.copytree(inputs, self.work, dirs_exist_ok=True)
        for line in read_lines(os.path.join(self.folder, "setup")):
            words = shlex.split(line)
            step = getattr(self, "step_" + words[0].replace("-", "_"), None)
            if step is None:
                raise RuntimeError("setup: no step %r" % words[0])
            step(*words[1:])

    def arguments(self):
        lines = read_lines(os.path.join(self.folder, "cmd"))
        if len(lines) != 1:
            raise RuntimeError("cmd: one line of arguments, not %d" % len(lines))
        return shlex.split(lines[0])


def read_lines(path):
    """The lines of a file that are not comments or blank; none when there is no file."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as file:
        return [line.rstrip("\n") for line in file if line.strip() and not line.startswith("#")]


def snapshot(root):
    """Every entry under root, a link not followed: relative path to (type, mode, inode, bytes or target)."""
    entries = {}
    for folder, names, files in os.walk(root):
        for name in names + files:
            full = os.path.join(folder, name)
            info = os.lstat(full)
            if stat.S_ISREG(info.st_mode) and info.st_size > BIG:
                content = ("big", info.st_size, info.st_mtime_ns)
            elif stat.S_ISREG(info.st_mode):
                with open(full, "rb") as file:
                    content = file.read()
            elif stat.S_ISLNK(info.st_mode):
                content = os.readlink(full)
            else:
                content = None
            entries[os.path.relpath(full, root)] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode),
                                                   info.st_ino, content)
    return entries


def is_text(data):
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return b"\0" not in data


def checksum(data):
    return "sha256 %s %d bytes" % (hashlib.sha256(data).hexdigest(), len(data))


KINDS = {stat.S_IFDIR: "folder", stat.S_IFIFO: "fifo", stat.S_IFSOCK: "socket", stat.S_IFCHR: "device",
         stat.S_IFBLK: "device"}


def changes(before, after):
    """What differs between two snapshots: lines for the changes file, and the text files to keep."""
    lines = []
    texts = {}
    for path in sorted(set(before) | set(after), key=os.fsencode):
        old = before.get(path)
        new = after.get(path)
        if new is None:
            lines.append("removed %s" % shlex.quote(shown(path)))
            continue
        if old == new:
            continue
        kind, mode, inode, content = new
        if stat.S_ISREG(kind) and isinstance(content, tuple):
            what = "%d bytes" % content[1]
        elif stat.S_ISREG(kind):
            same = [p for p in sorted(after, key=os.fsencode)
                    if p != path and stat.S_ISREG(after[p][0]) and after[p][3] == content and len(content) >= 1024]
            if old is not None and old[0] == kind and old[3] == content:
                what = "same bytes" + (", mode %04o" % mode if mode != old[1] else "") + \
                       (", another file" if inode != old[2] else "")
            elif same:
                what = "same bytes as %s" % shlex.quote(shown(same[0]))
            elif is_text(content) and len(content) <= TEXT_LIMIT and len(texts) < TEXT_FILES \
                    and shown(path) == os.fsdecode(path):
                texts[path] = content
                what = "text"
            else:
                what = checksum(content)
        elif stat.S_ISLNK(kind):
            what = "link to %s" % shlex.quote(shown(content))
        elif old is not None and old[0] == kind:
            what = "mode %04o" % mode if mode != old[1] else "another %s" % KINDS.get(kind, "entry")
        else:
            what = KINDS.get(kind, "entry")
        lines.append("%s %s %s" % ("added" if old is None else "changed", shlex.quote(shown(path)), what))
    return lines, texts


def expected_bytes(path):
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as file:
        return file.read()


def write_or_remove(path, data):
    if data:
        with open(path, "wb") as file:
            file.write(data)
    elif os.path.exists(path):
        os.unlink(path)


def stream_files(data):
    """A stream as its expectation files: the text itself, or its checksum beside it."""
    if is_text(data) and len(data) <= STDOUT_LIMIT:
        return data, b""
    return b"", (checksum(data) + "\n").encode()


def posix_only(folder):
    """Whether a case needs what only POSIX has (a FIFO, a link, a name that is no UTF-8...)."""
    text = ""
    for name in ("cmd", "setup"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as file:
                text += file.read()
    return POSIX_ONLY.search(text) is not None


def run_case(folder, cli, make_rom, update, windows=False, setup_cli=None):
    """Runs one case; returns the list of what differs from its expectations (empty: it passed)."""
    if windows and posix_only(folder):
        raise Skip("POSIX only")
    case = Case(folder, cli, make_rom, setup_cli)
    with tempfile.TemporaryDirectory(prefix="zunk-case-") as temporary:
        case.work = os.path.realpath(temporary)
        case.setup()
        before = snapshot(case.work)
        run = case.run_cli(case.arguments())
        after = snapshot(case.work)
        lines, texts = changes(before, after)
        work = case.work.encode()
        out = run.stdout.replace(work, b"@DIR@")
        err = run.stderr.replace(work, b"@DIR@")
        if windows:
            err = WINDOWS_WORDS.sub(b": No such file or directory", err)
        out_text, out_sum = stream_files(out)
        actual = {
            "exit": b"%d\n" % run.returncode,
            "stdout": out_text,
            "stdout.sha256": out_sum,
            "stderr": err,
            "changes": "".join(line + "\n" for line in lines).encode(),
        }
        files = os.path.join(folder, "files")
        if update:
            for name, data in actual.items():
                write_or_remove(os.path.join(folder, name), data)
            shutil.rmtree(files, ignore_errors=True)
            for path, content in texts.items():
                target = os.path.join(files, path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as file:
                    file.write(content)
            return []
        problems = []
        for name, data in actual.items():
            wanted = expected_bytes(os.path.join(folder, name))
            if windows and name == "stderr" and os.path.exists(os.path.join(folder, "stderr.windows")):
                wanted = expected_bytes(os.path.join(folder, "stderr.windows"))
            if data != wanted:
                problems.append(difference(name, wanted, data))
        kept = set()
        if os.path.isdir(files):
            for parent, _, names in os.walk(files):
                kept.update(os.path.relpath(os.path.join(parent, n), files) for n in names)
        for path in sorted(kept | set(texts)):
            wanted = expected_bytes(os.path.join(files, path))
            if texts.get(path) != wanted:
                problems.append(difference("files/" + path, wanted, texts.get(path, b"")))
        return problems


def difference(name, wanted, got):
    """The first lines where an expectation and what the command did part."""
    lines = list(difflib.unified_diff(wanted.decode(errors="replace").splitlines(),
                                      got.decode(errors="replace").splitlines(),
                                      "expected " + name, "actual " + name, lineterm="", n=1))
    return "\n".join(lines[:30])


def cases_under(folder):
    """The case folders in a folder: itself if it is one, else those of its groups, in order."""
    if os.path.exists(os.path.join(folder, "cmd")):
        return [folder]
    cases = []
    for name in sorted(os.listdir(folder)):
        if os.path.isdir(os.path.join(folder, name)):
            cases += cases_under(os.path.join(folder, name))
    return cases


def main(argv):
    parser = argparse.ArgumentParser(description="Run zunk-cli's command cases.")
    parser.add_argument("--cli", required=True, help="the zunk-cli to run")
    parser.add_argument("--make-rom", required=True, help="scripts/make-test-rom")
    parser.add_argument("--windows", action="store_true", help="--cli is zunk-cli.exe under Wine")
    parser.add_argument("--setup-cli", help="the zunk-cli that makes the inputs (default: --cli)")
    parser.add_argument("folders", nargs="+", help="a group of cases, or one case")
    args = parser.parse_args(argv)
    update = os.environ.get("ZUNK_UPDATE_CASES") == "1" and not args.windows
    os.umask(0o022)

    failed = 0
    count = 0
    skipped = 0
    for folder in args.folders:
        for case in cases_under(folder):
            count += 1
            name = os.path.relpath(case, os.path.dirname(os.path.dirname(case)))
            try:
                problems = run_case(case, os.path.realpath(args.cli), args.make_rom, update, args.windows,
                                    args.setup_cli and os.path.realpath(args.setup_cli))
            except Skip as reason:
                print("skip %s: %s" % (name, reason))
                skipped += 1
                continue
            except (OSError, RuntimeError, ValueError, subprocess.SubprocessError) as error:
                problems = ["the case could not run: %s" % error]
            if problems:
                failed += 1
                print("FAIL %s: zunk-cli %s" % (name, " ".join(Case(case, "", "").arguments())))
                for problem in problems:
                    print("    " + problem.replace("\n", "\n    "))
            else:
                print("%s %s" % ("wrote" if update else "ok  ", name))
    if count == 0:
        print("no cases under %s" % " ".join(args.folders))
        return 1
    ran = count - skipped
    print("%d of %d cases as expected%s" % (ran - failed, ran, ", %d skipped" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
