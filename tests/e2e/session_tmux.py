#!/usr/bin/env python3
"""The full-screen session in a real terminal: vell runs under tmux, keys go in with send-keys and
the screen comes back with capture-pane, attributes included.

Usage: session_tmux.py --programs BUILD_DIR
Exits 77 (skipped) when tmux is missing. Every wait is for screen content, with a timeout.
Checks that need results of sentences run only once the program computes them on a pipe.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 10.0

failures = []
skipped = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


class Pane:
    """One tmux server of our own, with one window running a command."""

    def __init__(self, command, cwd, columns=80, rows=25):
        self.socket = "vell-e2e-%d-%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        self.cwd = cwd
        conf = os.path.join(cwd, "tmux.conf")
        with open(conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % terminal_type())
            f.write("set -g status off\n")
            f.write("set -g remain-on-exit on\n")
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("TMUX", None)
        self.env = env
        self.tmux("-f", conf, "new-session", "-d", "-s", "e2e", "-x", str(columns), "-y", str(rows),
                  "-c", cwd, command)

    def tmux(self, *args, check_status=True):
        r = subprocess.run(["tmux", "-u", "-L", self.socket] + list(args), env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check_status and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def text(self, *keys):
        self.tmux("send-keys", "-t", "e2e", "-l", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def cells(self):
        return parse_attributes(self.tmux("capture-pane", "-p", "-e", "-t", "e2e"))

    def row(self, n):
        lines = self.screen()
        return lines[n].rstrip() if n < len(lines) else ""

    def wait(self, predicate, what, timeout=TIMEOUT):
        end = time.time() + timeout
        while time.time() < end:
            lines = self.screen()
            if predicate(lines):
                return True
            time.sleep(0.05)
        check(False, what + "\n" + "\n".join(l.rstrip() for l in self.screen()))
        return False

    def wait_text(self, text, what, timeout=TIMEOUT):
        return self.wait(lambda lines: any(text in l for l in lines), what, timeout)

    def wait_row(self, n, text, what, timeout=TIMEOUT):
        return self.wait(lambda lines: n < len(lines) and lines[n].rstrip() == text, what, timeout)

    def dead(self):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{pane_dead}").strip() == "1"

    def option(self, fmt):
        return self.tmux("display-message", "-p", "-t", "e2e", fmt).strip()

    def close(self):
        self.tmux("kill-server", check_status=False)


def terminal_type():
    for t in ("tmux-256color", "screen-256color", "xterm-256color"):
        if subprocess.run(["infocmp", t], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return t
    return "screen"


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_attributes(captured):
    """Rows of (character, foreground, background); colours are curses numbers, None for default."""
    rows = []
    for line in captured.split("\n"):
        fg = bg = None
        reverse = False
        row = []
        at = 0
        for m in SGR.finditer(line):
            for ch in line[at:m.start()]:
                row.append((ch, bg if reverse else fg, fg if reverse else bg))
            at = m.end()
            codes = [int(c) if c else 0 for c in m.group(1).replace(":", ";").split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg = bg = None
                    reverse = False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 39:
                    fg = None
                elif c == 49:
                    bg = None
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
        for ch in line[at:]:
            row.append((ch, bg if reverse else fg, fg if reverse else bg))
        rows.append(row)
    return rows


CURSES_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def curses_colour(pc):
    return CURSES_OF_PC[pc & 7] + (8 if pc & 8 else 0)


def pipe_run(program, sentences, cwd):
    r = subprocess.run([program], input=("\n".join(sentences) + "\n").encode(), cwd=cwd, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=30)
    return r.stdout.decode("cp437", "replace")


def status_line(pane, words):
    return pane.wait(lambda lines: lines[0].startswith(words), "status line begins %r" % words)


def test_status_and_typing(program, cwd):
    pane = Pane(program, cwd)
    try:
        if not pane.wait_row(0, "INS READY   0000      F1-HELP", "status line at the first prompt"):
            return
        cells = pane.cells()
        check(all(c[1:] == (0, 7) for c in cells[0][:80]), "status line black on white: %r" % (cells[0][:3],))
        check(cells[1][0][1:] == (7, 4), "log text white on blue: %r" % (cells[1][:1],))
        check(pane.row(1).startswith("Vell, edition vell"), "banner in the log")
        pane.text("abc")
        pane.wait_text("   abc", "typed text on the input line")
        pane.keys("Left", "Left", "Insert")
        status_line(pane, "REP READY")
        pane.text("X")
        pane.wait_text("   aXc", "replace mode overwrites")
        pane.keys("Insert", "C-c")
        pane.wait_text("o\u25d8u\u25d8t", "the input-interrupt line in the log")
        pane.wait_text("\u2502input interrupt", "input interrupt reported")
        # An assignment, so that the entered line is the last line of the log.
        pane.text("a =: 'again'")
        pane.keys("Enter")
        pane.wait_text("   a =: 'again'", "line entered")
        # Up from the status row lands on the last log line; Ctrl+J copies it into the input line.
        pane.keys("Up")
        pane.wait(lambda lines: pane.cells()[find_row(lines, "   a =: 'again'")][3][2] == 7,
                  "the line cursor highlights the entered line")
        pane.keys("C-j")
        pane.wait(lambda lines: sum(1 for l in lines if "'again'" in l) >= 2, "Ctrl+J copies the log line")
        pane.keys("Enter")
        pane.wait(lambda lines: sum(1 for l in lines if l.rstrip() == "   a =: 'again'") >= 2,
                  "the copied line entered again")
    finally:
        pane.close()


def find_row(lines, text):
    for i in range(len(lines) - 1, -1, -1):
        if text in lines[i]:
            return i
    return 0


def test_scrolling(program, cwd):
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        for i in range(30):
            pane.text("l =: 'line %d'" % i)   # assignments show nothing: one log line each
            pane.keys("Enter")
        pane.wait_text("   l =: 'line 29'", "thirty lines entered")
        top = pane.row(1)
        pane.keys("PPage")
        pane.wait(lambda lines: lines[1].rstrip() != top, "PgUp scrolls the window up")
        pane.keys("C-PPage")
        pane.wait(lambda lines: "'line 0'" in "\n".join(lines[1:3]) or "Vell, edition" in lines[1],
                  "Ctrl+PgUp scrolls a window up")
        pane.keys("C-End")
        pane.wait(lambda lines: "'line 29'" in "\n".join(lines), "Ctrl+End back at the end")
        pane.keys("C-Right")
        pane.wait(lambda lines: lines[0][17:21] == "000 ", "horizontal mode in the status line")
        pane.keys("Escape")
        pane.wait(lambda lines: lines[0][17:22] == "     ", "Escape wraps lines again")
    finally:
        pane.close()


def test_help(program, cwd):
    with open(os.path.join(cwd, "vell.hlp"), "wb") as f:
        for p in (1, 2):
            page = ("Help page %d" % p).ljust(80) + ("second row of page %d" % p).ljust(80)
            f.write(page.ljust(2000).encode())
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.keys("F1")
        pane.wait_row(0, "Help page 1", "F1 shows the first help page")
        pane.keys("NPage")
        pane.wait_row(0, "Help page 2", "PgDn shows the next page")
        pane.keys("Escape")
        status_line(pane, "INS READY")
        pane.text("\x1b1")   # Alt+1 stands for F1
        pane.wait_row(0, "Help page 1", "Alt+1 shows help")
        pane.keys("q")
        status_line(pane, "INS READY")
    finally:
        pane.close()
        os.remove(os.path.join(cwd, "vell.hlp"))


def test_shipped_help(program, cwd):
    shipped = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "vell.hlp")
    shutil.copy(shipped, os.path.join(cwd, "vell.hlp"))
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.keys("F1")
        pane.wait_row(0, "VELL HELP", "F1 shows the first page of the shipped help file")
        check("0!:55" in "\n".join(pane.screen()), "the first help page says how to leave")
        pane.wait(lambda lines: len(lines) > 24 and lines[24].strip().startswith("page 1 of"),
                  "the first help page is numbered")
        pane.keys("Escape")
        status_line(pane, "INS READY")
    finally:
        pane.close()


def test_small_terminal(program, cwd):
    pane = Pane(program, cwd, 60, 20)
    try:
        pane.wait_text("Vell needs a terminal of at least 80 columns and 25 rows", "notice on a small terminal")
        pane.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        status_line(pane, "INS READY")
    finally:
        pane.close()


def shell_around(program, cwd):
    script = os.path.join(cwd, "around.sh")
    with open(script, "w") as f:
        f.write("stty -g > before.txt\n%s\nstty -g > after.txt\necho EXITED\nsleep 30\n" % program)
    return "sh " + script


def test_clean_exit(program, cwd):
    pane = Pane(shell_around(program, cwd), cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        check(pane.option("#{alternate_on}") == "1", "the session uses the alternate screen")
        pane.keys("C-d", "Enter")
        pane.wait_text("EXITED", "the program ends on a line ending in Ctrl-D")
        check(pane.option("#{alternate_on}") == "0", "the shell's screen is back")
        with open(os.path.join(cwd, "before.txt")) as b, open(os.path.join(cwd, "after.txt")) as a:
            check(b.read() == a.read(), "terminal modes restored after exit")
    finally:
        pane.close()


def test_restored_after_signal(program, cwd):
    pane = Pane(shell_around(program, cwd), cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        shell = pane.option("#{pane_pid}")
        children = subprocess.run(["pgrep", "-P", shell], stdout=subprocess.PIPE, text=True).stdout.split()
        if not check(len(children) == 1, "one program under the shell"):
            return
        os.kill(int(children[0]), 15)
        pane.wait_text("EXITED", "the shell goes on after the program was terminated")
        with open(os.path.join(cwd, "before.txt")) as b, open(os.path.join(cwd, "after.txt")) as a:
            check(b.read() == a.read(), "terminal modes restored after a fatal signal")
    finally:
        pane.close()


def test_suspend(program, cwd):
    if not shutil.which("bash"):
        skipped.append("suspension (no job-control shell)")
        return
    pane = Pane("bash --norc --noprofile -i", cwd)
    try:
        pane.text("stty -g > before.txt; %s" % program)
        pane.keys("Enter")
        if not status_line(pane, "INS READY"):
            return
        shell = pane.option("#{pane_pid}")
        children = subprocess.run(["pgrep", "-P", shell], stdout=subprocess.PIPE, text=True).stdout.split()
        if not check(len(children) == 1, "one program under the shell"):
            return
        os.kill(int(children[0]), 20)   # SIGTSTP, as the shell's suspend
        pane.wait_text("Stopped", "the program is suspended")
        check(pane.option("#{alternate_on}") == "0", "the shell's screen is back while suspended")
        pane.text("stty -g > during.txt; fg")
        pane.keys("Enter")
        status_line(pane, "INS READY")
        with open(os.path.join(cwd, "before.txt")) as b, open(os.path.join(cwd, "during.txt")) as d:
            check(b.read() == d.read(), "terminal modes restored while suspended")
        pane.text("'back'")
        pane.keys("Enter")
        pane.wait_text("   'back'", "the session works again after it is resumed")
    finally:
        pane.close()


def test_results(program, cwd):
    out = pipe_run(program, ["1+2"], cwd)
    if "3" not in out:
        skipped.append("results of sentences (the program computes none yet)")
        return
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.text("1+2")
        pane.keys("Enter")
        pane.wait_row(3 + 1, "3", "a result in the log window")
    finally:
        pane.close()


def test_break(program, cwd):
    # A definition whose only line sends it back to that line runs until it is broken.
    define = "loop =: '$. =. 0' : ''"
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.text(define)
        pane.keys("Enter")
        pane.text("loop 1")
        pane.keys("Enter")
        status_line(pane, "INS RUNNING")
        pane.keys("C-\\")
        pane.wait_text("\u2502break", "Ctrl-\\ stops the computation with break")
        status_line(pane, "INS READY")
    finally:
        pane.close()


def test_delay_break(program, cwd):
    # A ten-second delay ends within a second of Ctrl-\, with break.
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.text("6!:3 ]10")
        pane.keys("Enter")
        status_line(pane, "INS RUNNING")
        sent = time.time()
        pane.keys("C-\\")
        if pane.wait_text("\u2502break", "Ctrl-\\ ends the delay with break", timeout=5.0):
            check(time.time() - sent < 1.0, "the delay ended within a second of Ctrl-\\")
        status_line(pane, "INS READY")
    finally:
        pane.close()


def test_older_level_keys_end(program, cwd):
    # Without the session the older level hooks no break key: Ctrl-\ and Ctrl-C end it, at a
    # prompt or during a computation, cleanly (status 0, its log written out).
    older = os.path.join(os.path.dirname(program), "vell16")
    for key, wait_at in (("C-\\", "prompt"), ("C-c", "delay")):
        log = os.path.join(cwd, "k.log")
        if os.path.exists(log):
            os.remove(log)
        # The shell waits out the keys it gets too and then shows how the program ended.
        pane = Pane("sh -c 'trap : INT QUIT; %s /s; echo EXITED $?'" % older, cwd)
        try:
            if not pane.wait_text("language level 5.1a", "vell16 starts"):
                return
            pane.text("(<'k.log') 0!:2 <''")
            pane.keys("Enter")
            pane.text("1+2")
            pane.keys("Enter")
            if not pane.wait_row(4, "3", "the logged keyboard session runs"):
                return
            if wait_at == "delay":
                pane.text("6!:3 ]10")
                pane.keys("Enter")
                time.sleep(0.3)
            pane.keys(key)
            if pane.wait_text("EXITED 0", "%s ends vell16 with status 0" % key, timeout=5.0):
                with open(log, "rb") as f:
                    logged = f.read()
                check(logged.startswith(b"   1+2\n\x003\n"), "%s: the log is written out: %r" % (key, logged))
        finally:
            pane.close()


def test_colours(program, cwd):
    if "domain error" not in pipe_run(program, ["8!:4 ''"], cwd) or \
            pipe_run(program, ["$4 2$1"], cwd).strip() != "4 2":
        skipped.append("colours set by 8!:5 (the session verbs are not reachable yet)")
        return
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.text("8!:5 (4 2$1 14 4 15 2 3 0 11)")
        pane.keys("Enter")
        pane.keys("Escape")   # the whole screen redrawn in the new colours
        def coloured(lines):
            c = pane.cells()
            return c[0][0][1:] == (curses_colour(11), curses_colour(0)) and \
                c[1][0][1:] == (curses_colour(15), curses_colour(4))
        pane.wait(coloured, "colours set by 8!:5 are shown")
    finally:
        pane.close()


EDITOR_STATUS = "CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit"


def editor_status(pane, row, number="000"):
    return pane.wait(lambda lines: row < len(lines) and lines[row].startswith("INS %s      %s" % (number, EDITOR_STATUS)),
                     "the editor's status line on row %d with line %s" % (row, number))


def test_editor(program, cwd):
    pane = Pane(program, cwd)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.text("t =: 8!:9 'abc'")
        pane.keys("Enter")
        if not editor_status(pane, 24):
            return
        pane.wait_row(0, "abc", "the text on the top row")
        cells = pane.cells()
        check(cells[24][0][1:] == (0, 7), "the editor's status line black on white: %r" % (cells[24][:1],))
        check(cells[0][0][1:] == (7, 4), "the text white on blue: %r" % (cells[0][:1],))
        pane.keys("End")
        pane.text("de")
        pane.keys("Enter")
        pane.text("fg")
        pane.wait_row(1, "fg", "typing and Enter")
        editor_status(pane, 24, "001")
        pane.keys("F2")
        pane.wait(lambda lines: lines[0].startswith("INS RUNNING") and "F2-RETURN TO EDIT SCREEN" in lines[0],
                  "F2 shows the session screen")
        pane.wait_text("   t =: 8!:9 'abc'", "the session log on the session screen")
        pane.keys("F2")
        pane.wait(lambda lines: lines[0].rstrip() == "abcde" and lines[1].rstrip() == "fg", "F2 returns to the text")
        pane.keys("F10")
        status_line(pane, "INS READY")
        pane.text("t")
        pane.keys("Enter")
        pane.wait(lambda lines: any(l.rstrip() == "abcde" for l in lines) and any(l.rstrip() == "fg" for l in lines),
                  "F10 returns the edited text")
        # Ctrl+C abandons the edit: the argument comes back unchanged.
        pane.text("u =: 8!:9 'keep'")
        pane.keys("Enter")
        pane.wait_row(0, "keep", "the editor opens again")
        pane.text("xx")
        pane.wait_row(0, "xxkeep", "typed into the text")
        pane.keys("C-c")
        status_line(pane, "INS READY")
        pane.text("u")
        pane.keys("Enter")
        pane.wait(lambda lines: any(l.rstrip() == "keep" for l in lines) and not any("xxkeep" in l for l in lines),
                  "Ctrl+C gives the argument back")
    finally:
        pane.close()


def test_editor_fifty_rows(program, cwd):
    pane = Pane(program, cwd, 80, 50)
    try:
        if not status_line(pane, "INS READY"):
            return
        pane.keys("F12")   # Ctrl+F1: the session in 50 rows
        pane.text(",.i.40")
        pane.keys("Enter")
        if not pane.wait(lambda lines: any(l.rstrip() == "39" for l in lines[30:]), "the session in 50 rows"):
            return
        pane.text("8!:9 'abc'")
        pane.keys("Enter")
        editor_status(pane, 24)   # the editor starts in 25 rows
        pane.keys("F12")
        editor_status(pane, 49)
        pane.keys("F10")
        pane.wait(lambda lines: any(l.rstrip() == "abc" for l in lines[30:]),
                  "leaving the editor brings back the session's 50 rows")
    finally:
        pane.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programs", required=True)
    args = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing: skipped")
        return SKIP
    program = os.path.join(os.path.abspath(args.programs), "vell")
    tests = [test_status_and_typing, test_scrolling, test_help, test_shipped_help,
             test_small_terminal, test_clean_exit,
             test_restored_after_signal, test_suspend, test_results, test_break, test_delay_break,
             test_colours, test_editor, test_editor_fifty_rows, test_older_level_keys_end]
    for t in tests:
        with tempfile.TemporaryDirectory() as cwd:
            try:
                t(program, cwd)
            except Exception as e:   # a broken run fails its test, the others still run
                check(False, "%s: %s" % (t.__name__, e))
    for s in skipped:
        print("skipped:", s)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
