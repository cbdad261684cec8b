#!/usr/bin/python3
"""The README's quillmoor commands, run as written against the local site.

Every command of a fenced block of the README that starts with `quillmoor `
(continued by trailing backslashes; after `$ ` in a console transcript) runs
in a folder of its own holding the files it names, with only --home-page
added, against a site of its own serving the flow the command walks. It must
end within RUN_SECONDS with the exit code the README gives it, and a
transcript's lines must be what it prints. Commands that wait for a person
are in SKIPPED: any other command is run.

usage: readme_commands_test.py QUILLMOOR LOCALSITE [README]
"""
import concurrent.futures
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import e2e_test
from e2e_test import Failure, Site, check, program_environment

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
SAMPLE_AD = os.path.join(SOURCE, "quillmoor", "sample", "ad.json")
TODAY_FLOW = os.path.join(SOURCE, "quillmoor", "flow", "flows", "today.yaml")

RUN_SECONDS = 120
# Two at a time: each run keeps two cores busy (the program with its Chromium
# helpers, and the office).
PARALLEL_RUNS = 2

# Options whose command waits for a person: unattended, it would only hang.
SKIPPED = {
    "--record-flow": "records the posting a person makes by hand in the window; "
                     "the e2e cases record-today and record-other play that person",
}

# The README's examples live in the user's home: the work folder stands for it.
README_HOME = "/home/ann"

# Rows the local site knows on both its classic and its today pages.
ROWS = [
    {"City": "Texas > Austin", "E-mail": "ann@example.com", "Postal Code": "78701",
     "Condition": "like new"},
    {"City": "Ontario > Toronto", "E-mail": "bob@example.com", "Postal Code": "M5V 2T6",
     "Condition": "good"},
]

PICTURE_BYTES = {
    ".jpg": e2e_test.PICTURES["front.jpg"],
    ".jpeg": e2e_test.PICTURES["front.jpg"],
    ".png": e2e_test.PICTURES["side.png"],
    ".gif": e2e_test.PICTURES["back.gif"],
}


class Command:
    def __init__(self, line, text, transcript):
        self.line = line  # the README's line number of its first line
        self.text = text  # its lines joined, continuations removed
        self.transcript = transcript  # the lines its block shows it printing
        self.argv = shlex.split(text, comments=True)

    def option(self, name):
        for i, word in enumerate(self.argv):
            if word == name and i + 1 < len(self.argv):
                return self.argv[i + 1]
            if word.startswith(name + "="):
                return word[len(name) + 1:]
        return None

    def given(self, name):
        return name in self.argv or self.option(name) is not None


def fenced_blocks(lines):
    """(number of the block's first line, its lines) for each fenced block."""
    blocks, fence, start, body = [], None, 0, []
    for number, line in enumerate(lines, start=1):
        stripped = line.strip()
        if fence is None:
            match = re.match(r"(`{3,}|~{3,})", stripped)
            if match:
                fence, start, body = match.group(1), number + 1, []
        elif stripped.startswith(fence) and not stripped.strip(fence[0]):
            blocks.append((start, body))
            fence = None
        else:
            body.append(line)
    return blocks


def is_quillmoor(line):
    return line == "quillmoor" or line.startswith("quillmoor ")


def commands_in(lines):
    commands = []
    for start, body in fenced_blocks(lines):
        i = 0
        while i < len(body):
            line = body[i].strip()
            prompted = line.startswith("$ ")
            if prompted:
                line = line[2:].strip()
            if not is_quillmoor(line):
                i += 1
                continue
            number, parts = start + i, [line]
            while parts[-1].endswith("\\") and i + 1 < len(body):
                parts[-1] = parts[-1][:-1].strip()
                i += 1
                parts.append(body[i].strip())
            i += 1
            transcript = []
            while prompted and i < len(body) and not body[i].strip().startswith("$ "):
                if body[i].strip():
                    transcript.append(body[i].strip())
                i += 1
            commands.append(Command(number, " ".join(parts), transcript))
    return commands


def example_table(lines, before):
    """The last table above line `before` that heads its columns A, B, ...: {row: [cells]}."""
    for number in range(before - 1, 0, -1):
        cells = [cell.strip() for cell in lines[number - 1].strip().strip("|").split("|")]
        if len(cells) > 2 and cells[0] == "" and cells[1:3] == ["A", "B"]:
            rows = {}
            for line in lines[number + 1:]:
                if not line.startswith("|"):
                    break
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                rows[int(cells[0])] = [cell or None for cell in cells[1:]]
            return rows
    raise Failure("no table of the example workbook above line %d" % before)


def write_workbook(path, rows):
    """`rows` ({row number: [cells]}) in the format the name gives."""
    kind = os.path.splitext(path)[1].lower()
    if kind == ".xls":
        import xlwt
        book = xlwt.Workbook()
        sheet = book.add_sheet("Ads")
        for r, cells in rows.items():
            for c, value in enumerate(cells):
                if value is not None:
                    sheet.write(r - 1, c, value)
        book.save(path)
    elif kind in (".xlsx", ".xlsm"):
        import openpyxl
        book = openpyxl.Workbook()
        for r, cells in rows.items():
            for c, value in enumerate(cells, start=1):
                if value is not None:
                    book.active.cell(r, c, value)
        book.save(path)
    elif kind == ".ods":
        last = max(rows)
        e2e_test.write_rows(path, [[value or "" for value in rows.get(r, [])]
                                   for r in range(1, last + 1)])
    else:
        raise Failure("no writer for a workbook named %s" % os.path.basename(path))


def usual_rows(command):
    """ROWS from the start row on in the command's columns, headed above it when there is room."""
    start = int(command.option("--start-row") or 1)
    columns = {"City": int(command.option("--city-column") or 1),
               "E-mail": int(command.option("--email-column") or 2)}
    free = (c for c in range(1, 20) if c not in columns.values())
    if start > 1:
        # The today flow fills in these headings' cells; without a headings row it can not.
        for heading in ("Postal Code", "Condition"):
            columns[heading] = next(free)
    width = max(columns.values())
    rows = {}
    if start > 1:
        rows[start - 1] = [None] * width
        for heading, column in columns.items():
            rows[start - 1][column - 1] = heading
    for offset, row in enumerate(ROWS):
        rows[start + offset] = [None] * width
        for heading, column in columns.items():
            rows[start + offset][column - 1] = row[heading]
    return rows


def in_work(work, text):
    return text.replace(README_HOME, work)


def prepare_example(command, lines, work):
    """The README's example workbook, its pictures there but for those the transcript misses."""
    rows = {r: [in_work(work, value) if value else value for value in cells]
            for r, cells in example_table(lines, command.line).items()}
    headings = [(value or "").strip().lower() for value in rows[min(rows)]]
    shown = in_work(work, "\n".join(command.transcript))
    missing = set(re.findall(r'no picture at "([^"]*)"', shown))
    if "pictures" in headings:
        column = headings.index("pictures")
        for r, cells in rows.items():
            if r == min(rows) or column >= len(cells) or not cells[column]:
                continue
            for name in cells[column].split(";"):
                picture = os.path.join(work, name.strip())
                if picture in missing:
                    continue
                os.makedirs(os.path.dirname(picture), exist_ok=True)
                with open(picture, "wb") as out:
                    out.write(PICTURE_BYTES[os.path.splitext(picture)[1].lower()])
    return rows


def site_flow(command):
    # A flow file of the user's is a copy of today's, as the README makes his.
    return "classic" if command.option("--flow") in (None, "classic") else "today"


def place(work, name):
    """Where the file a command names goes in its folder."""
    path = os.path.normpath(os.path.join(work, in_work(work, name)))
    check(path.startswith(work + os.sep), "it names %s, outside the folder it runs in" % name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def prepare(command, lines, work):
    ad = command.option("--ad")
    if ad:
        shutil.copy(SAMPLE_AD, place(work, ad))
    flow = command.option("--flow")
    if flow and flow not in ("classic", "today"):
        shutil.copy(TODAY_FLOW, place(work, flow))
    workbook = command.option("--workbook")
    if workbook:
        rows = prepare_example(command, lines, work) if command.transcript else usual_rows(command)
        write_workbook(place(work, workbook), rows)


def expected_exit(command):
    # --check "exits 0 when there is no problem, 3 otherwise": a transcript
    # that lists problems shows a run that exits 3.
    if command.given("--check") and problem_lines(command.transcript):
        return 3
    return 0


def problem_lines(transcript):
    return [line for line in transcript if not line.startswith("quillmoor: ")]


def run_bounded(argv, work, env):
    process = subprocess.Popen(argv, cwd=work, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = process.communicate(timeout=RUN_SECONDS)
        return process.returncode, out, err
    except subprocess.TimeoutExpired:
        # Its own process group: the browser's helpers and the office go with it.
        process.terminate()
        try:
            out, err = process.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
        raise Failure("it did not end within %d s (a command that waits for a person belongs in "
                      "SKIPPED)\n%s" % (RUN_SECONDS, what_it_said(out, err)))


def tail(text, lines=15):
    return "".join(line + "\n" for line in (text or "").splitlines()[-lines:])


def what_it_said(out, err):
    # The program's own lines; Chromium's and Qt's chatter only when it said nothing.
    own = [line for line in (out + "\n" + (err or "")).splitlines() if line.startswith("quillmoor")]
    return tail("\n".join(own)) if own else tail(out) + tail(err)


def run(command, lines, quillmoor, localsite):
    """What became of the command: a line of the report; raises Failure."""
    work = tempfile.mkdtemp(prefix="quillmoor-readme-")
    site = None
    try:
        prepare(command, lines, work)
        flow = site_flow(command)
        site = Site(localsite, work, *([] if flow == "classic" else ["--flow", flow]))
        env = program_environment()
        env["PATH"] = os.path.dirname(quillmoor) + os.pathsep + env.get("PATH", "")
        # The flow the window remembers is the user's: a run as written meets the default.
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[name] = os.path.join(work, "." + name.lower())
        started = time.monotonic()
        code, out, err = run_bounded([quillmoor, *command.argv[1:], "--home-page", site.url],
                                     work, env)
        seconds = time.monotonic() - started
        wanted = expected_exit(command)
        check(code == wanted, "it exited %d, not %d\n%s" % (code, wanted, what_it_said(out, err)))
        said = out.splitlines() + err.splitlines()
        if command.transcript:
            shown = [in_work(work, line) for line in command.transcript]
            check(out.splitlines() == problem_lines(shown),
                  "it printed on standard output:\n%swhere the README shows:\n%s"
                  % (out, "".join(line + "\n" for line in problem_lines(shown))))
            for line in shown:
                check(line in said, "it never printed %r; it said:\n%s%s" % (line, out, err))
        done = [line for line in out.splitlines() if line.startswith("quillmoor: done: ")]
        if command.given("--auto") and command.given("--exit-when-done"):
            check(done and out.splitlines()[-1] == done[-1],
                  "its last line is not the batch's summary:\n" + tail(out))
        return "exit %d in %.1f s%s" % (code, seconds, "; " + done[-1] if done else "")
    finally:
        if site:
            site.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    quillmoor, localsite = map(os.path.abspath, sys.argv[1:3])
    readme = sys.argv[3] if len(sys.argv) > 3 else os.path.join(SOURCE, "README.md")
    with open(readme, encoding="utf-8") as source:
        lines = source.read().splitlines()
    commands = commands_in(lines)
    if not commands:
        print("FAIL: no quillmoor command in a fenced block of %s: nothing was run" % readme)
        return 1

    def skipped(command):
        return next((reason for option, reason in SKIPPED.items() if command.given(option)), None)

    def outcome(command):
        try:
            return "PASS", run(command, lines, quillmoor, localsite)
        except Failure as failure:
            return "FAIL", str(failure)
        except Exception:  # the others still run and are reported
            return "FAIL", traceback.format_exc()

    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
        runs = {command.line: pool.submit(outcome, command)
                for command in commands if not skipped(command)}
        failed = 0
        for command in commands:
            place = "%s:%d %s" % (os.path.basename(readme), command.line, command.text)
            reason = skipped(command)
            if reason:
                print("SKIP %s\n    %s" % (place, reason))
                continue
            verdict, what = runs[command.line].result()
            failed += verdict == "FAIL"
            print("%s %s\n    %s" % (verdict, place, what.replace("\n", "\n    ").rstrip()))
            sys.stdout.flush()
    print("%d of %d commands failed, %.0f s" % (failed, len(runs), time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
