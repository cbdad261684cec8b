#!/usr/bin/python3
"""The real program against the local site with real workbooks.

Each case starts quillmoor-localsite on a free port, writes a workbook with
Debian's xlwt or openpyxl, runs quillmoor unattended and checks the site's
journal and the marks in the saved workbook.

usage: e2e_test.py QUILLMOOR LOCALSITE CASE
"""
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

ROWS = [
    ("Texas > Austin", "ann@example.com"),
    ("Ontario > Toronto", "bob@example.com"),
    ("California > San Diego", "cy@example.com"),
]
AD = {
    "title": "Oak sofa",
    "body": "Solid oak sofa, seats three.\nCollect only.",
    "price": "12.50",
    "location": "near the river",
    "sameAsCity": False,
    "category": "for sale / wanted",
    "subCategory": "furniture",
}
# Colours as the workbook stores them: BGR numbers 255 (red) and 0xFF0000 (blue).
RED = (255, 0, 0)
BLUE = (0, 0, 255)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Site:
    def __init__(self, binary, work, *options):
        self.binary = binary
        self.journal = os.path.join(work, "journal.jsonl")
        self.start(options)

    def start(self, options):
        self.process = subprocess.Popen(
            [self.binary, "--port", "0", "--journal", self.journal, *options],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        check(line.startswith("listening on "), "the site did not start: " + line)
        self.url = line[len("listening on "):]

    def restart(self, *options):
        """The same journal (and state file, when the options name it), on a port of its own."""
        self.stop()
        self.start(options)

    def entries(self, event):
        if not os.path.exists(self.journal):
            return []
        with open(self.journal, encoding="utf-8") as journal:
            return [e for e in map(json.loads, journal) if e["event"] == event]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def write_xls(path, rows):
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet("Ads")
    for r, (city, mail) in enumerate(rows):
        sheet.write(r, 0, city)
        sheet.write(r, 1, mail)
        sheet.write(r, 2, "note %d" % (r + 1))
    book.save(path)


def write_xlsx(path, rows):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    for r, (city, mail) in enumerate(rows, start=1):
        sheet.cell(r, 1, city)
        sheet.cell(r, 2, mail)
        sheet.cell(r, 3, "note %d" % r)
    book.save(path)


def marks_xls(path):
    """(bold, rgb) of every filled cell, and the cell values."""
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    marks, values = {}, {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.value == "":
                continue
            font = book.font_list[book.xf_list[cell.xf_index].font_index]
            rgb = book.colour_map.get(font.colour_index)
            # The weight decides: writers do not always set the old bold flag.
            marks[(r, c)] = (font.weight >= 700, tuple(rgb) if rgb else None)
            values[(r, c)] = cell.value
    return marks, values


def marks_xlsx(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    marks, values = {}, {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            rgb = None
            if cell.font.color is not None and isinstance(cell.font.color.rgb, str):
                hexa = cell.font.color.rgb[-6:]
                rgb = tuple(int(hexa[i:i + 2], 16) for i in (0, 2, 4))
            marks[(cell.row - 1, cell.column - 1)] = (bool(cell.font.b), rgb)
            values[(cell.row - 1, cell.column - 1)] = cell.value
    return marks, values


def program_environment(display=None):
    env = dict(os.environ)
    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    if display:
        env["DISPLAY"] = display
        env["QT_QPA_PLATFORM"] = "xcb"
    else:
        env.pop("DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "offscreen"
    # Profiles of their own for the office and the browser, so tests never
    # touch the user's nor carry a login from one run to the next.
    env["QUILLMOOR_OFFICE_PROFILE"] = "throwaway"
    env["QUILLMOOR_BROWSER_PROFILE"] = "throwaway"
    return env


def run_program(binary, site, work, workbook, extra=(), display=None, tmpdir=None, ad=None,
                no_platform=False):
    ad_path = os.path.join(work, "ad.json")
    with open(ad_path, "w", encoding="utf-8") as ad_file:
        json.dump(ad or AD, ad_file)
    command = [binary, "--no-splash", "--home-page", site.url, "--ad", ad_path,
               "--workbook", workbook, "--sheet", "1", "--start-row", "1",
               "--city-column", "1", "--email-column", "2",
               "--start", "--auto", "--exit-when-done",
               # The cases name their flow: the one a case's earlier run remembered is not it.
               "--flow", "classic", *extra]
    env = program_environment(display)
    if no_platform:  # as a scheduled run has it: no display, nothing chosen
        env.pop("QT_QPA_PLATFORM")
        env.pop("WAYLAND_DISPLAY", None)
    if tmpdir:
        env["TMPDIR"] = tmpdir
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finish(process, timeout=300):
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        raise Failure("quillmoor did not finish in time\n" + out + err)
    sys.stdout.write(out)
    sys.stderr.write(err or "")
    # The browser engine's and the toolkit's own messages stay out of a run's terminal
    # (a usage error, exit 2, is the command's own lines).
    others = [line for line in (err or "").splitlines() if not line.startswith("quillmoor: ")]
    check(process.returncode == 2 or not others,
          "standard error holds lines not of the program's:\n" + "\n".join(others))
    return process.returncode, out, err


def check_posted(site, rows, ad=AD):
    posts = site.entries("post")
    check(len(posts) == len(rows), "expected %d posts, journal has %d" % (len(rows), len(posts)))
    for post, (cell, mail) in zip(posts, rows):
        region, city = cell.split(" > ")
        check((post["region"], post["city"]) == (region, city), "posted to %s > %s" % (post["region"], post["city"]))
        check((post["category"], post["subCategory"]) == (ad["category"], ad["subCategory"]),
              "posted in %s / %s" % (post["category"], post["subCategory"]))
        fields = post["fields"]
        expected = {"PostingTitle": ad["title"], "PostingBody": ad["body"], "Ask": "12.5",
                    "GeographicArea": ad["location"], "FromEMail": mail}
        for name, value in expected.items():
            check(fields.get(name, "").replace("\r\n", "\n") == value,
                  "%s was %r, not %r" % (name, fields.get(name), value))
    resends = [entry["email"] for entry in site.entries("resend")]
    check(resends == [mail for _, mail in rows], "resends: %r" % resends)


def check_marks(marks, values, rows, original):
    for r, (cell, mail) in enumerate(rows):
        check(marks[(r, 0)] == (True, BLUE), "city cell of row %d: %r" % (r + 1, marks[(r, 0)]))
        check(marks[(r, 1)] == (True, RED), "e-mail cell of row %d: %r" % (r + 1, marks[(r, 1)]))
        check(not marks[(r, 2)][0], "row %d's other cell turned bold" % (r + 1))
    check(values == original, "cell values changed: %r" % values)


def case_workbook(quillmoor, site, work, kind):
    path = os.path.join(work, "ads." + kind)
    (write_xls if kind == "xls" else write_xlsx)(path, ROWS)
    reader = marks_xls if kind == "xls" else marks_xlsx
    _, original = reader(path)
    code, out, _ = finish(run_program(quillmoor, site, work, path))
    check(code == 0, "quillmoor exited %d" % code)
    check("done: 3 published, 0 failed, 0 skipped" in out, "no batch summary")
    check_posted(site, ROWS)
    marks, values = reader(path)
    check_marks(marks, values, ROWS, original)


def case_no_display(quillmoor, site, work):
    path = os.path.join(work, "ads.xls")
    write_xls(path, ROWS)
    code, out, err = finish(run_program(quillmoor, site, work, path, no_platform=True))
    check(code == 0, "quillmoor exited %d without a display" % code)
    check("done: 3 published, 0 failed, 0 skipped" in out, "no batch summary")
    check(err == "", "standard error: " + err)
    check_posted(site, ROWS)
    # The window has nowhere to open: one line, not the toolkit's abort.
    env = program_environment()
    env.pop("QT_QPA_PLATFORM")
    window = subprocess.run([quillmoor, "--no-splash"], env=env, capture_output=True, text=True,
                            timeout=60)
    check((window.returncode, window.stderr) == (1, "quillmoor: no display to open the window on "
                                                 "(neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                                 "--auto posts a batch without one\n"),
          "the window without a display: exit %d, %r" % (window.returncode, window.stderr))


def case_missing_workbook(quillmoor, site, work):
    path = os.path.join(work, "broken.xls")
    with open(path, "wb") as broken:
        broken.write(os.urandom(4096))
    before = open(path, "rb").read()
    code, out, err = finish(run_program(quillmoor, site, work, path), timeout=120)
    check(code == 1, "quillmoor exited %d" % code)
    check("quillmoor: Error: Error! " in err, "no Error! message: " + err)
    check(site.entries("post") == [], "something was posted")
    check(open(path, "rb").read() == before, "the broken file was changed")


class Display:
    """An X server of its own: the server takes the first free display and names it."""

    def __enter__(self):
        chosen, told = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp"], pass_fds=(told,),
                                     stderr=subprocess.DEVNULL)
        os.close(told)
        with os.fdopen(chosen) as named:
            self.name = ":" + named.readline().strip()
        check(self.name != ":", "Xvfb did not start")
        return self.name

    def __exit__(self, *failure):
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)


def case_verification_word(quillmoor, site, work):
    """The sequence waits at the word; the test types it as a user would."""
    with Display() as display:
        path = os.path.join(work, "ads.xls")
        write_xls(path, ROWS[:1])
        program = run_program(quillmoor, site, work, path, display=display)
        deadline = time.time() + 180
        while not site.entries("verification"):
            check(program.poll() is None, "quillmoor ended before the word was asked for")
            check(time.time() < deadline, "the site never asked for the word")
            time.sleep(0.5)
        time.sleep(2)  # let the page settle and take the focus
        check(site.entries("post") == [], "posted before the word was typed")
        word = site.entries("verification")[-1]["word"]
        xdo = {"DISPLAY": display, "PATH": os.environ["PATH"]}
        window = subprocess.run(["xdotool", "search", "--name", "QUILLMOOR"], env=xdo,
                                capture_output=True, text=True).stdout.split()
        check(window, "no quillmoor window on the display")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=xdo, check=False)
        subprocess.run(["xdotool", "type", "--delay", "50", word], env=xdo, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=xdo, check=True)
        code, out, _ = finish(program, timeout=180)
        check(code == 0, "quillmoor exited %d" % code)
        check_posted(site, ROWS[:1])
        check("quillmoor: row 1: waiting for you on the preview page (the verification word), "
              in out and "quillmoor: row 1: you went on from the preview page after " in out,
              "the terminal did not tell the wait")


def case_verification_timeout(quillmoor, site, work):
    """A word nobody types: the terminal tells the wait, again every 5 s, and how it ended."""
    path = os.path.join(work, "ads.xls")
    write_xls(path, ROWS[:1])
    code, out, _ = finish(run_program(quillmoor, site, work, path, extra=["--step-timeout", "2"]),
                          timeout=120)
    check(code == 3, "quillmoor exited %d, not 3" % code)
    waits = [line for line in out.splitlines() if "waiting for you" in line]
    check(len(waits) == 2 and all(line.startswith(
        "quillmoor: row 1: waiting for you on the preview page (the verification word), ")
        and line.endswith(" s left") for line in waits), "the wait's lines: %r" % waits)
    check("quillmoor: row 1 failed: preview page: the verification word was not submitted "
          "within 10 s" in out, "no end of the wait told")
    check(site.entries("post") == [], "posted without the word")


def record_lines(path, publishing=False):
    """The record's lines; those written before a press that publishes only when asked."""
    record = path + ".quillmoor.jsonl"
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as lines:
        entries = [json.loads(line) for line in lines if line.strip()]
    return [e for e in entries if publishing or e["outcome"] != "publishing"]


def case_failed_row(quillmoor, site, work, extra, reason):
    """Row 1's city page is broken; it fails with its reason and evidence, rows 2-3 go out."""
    path = os.path.join(work, "ads.xls")
    write_xls(path, ROWS)
    started = time.time()
    code, out, _ = finish(run_program(quillmoor, site, work, path, extra=extra), timeout=240)
    elapsed = time.time() - started
    check(code == 3, "quillmoor exited %d, not 3" % code)
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 2 published, 1 failed, 0 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    check_posted(site, ROWS[1:])
    record = record_lines(path)
    check([(r["row"], r["outcome"]) for r in record] == [(1, "failed"), (2, "published"), (3, "published")],
          "record: %r" % record)
    check(reason in record[0]["reason"], "reason: " + record[0]["reason"])
    evidence = os.path.join(work, "ads.xls.quillmoor-evidence")
    names = sorted(os.listdir(evidence)) if os.path.isdir(evidence) else []
    check(len(names) == 2 and names[0].startswith("row-00001-") and names[0].endswith(".html")
          and names[1].endswith(".png"), "evidence: %r" % names)
    check(all(os.path.getsize(os.path.join(evidence, name)) > 0 for name in names),
          "empty evidence: %r" % names)
    marks, _ = marks_xls(path)
    check(marks[(1, 1)] == (True, RED) and marks[(2, 1)] == (True, RED), "rows 2-3 unmarked")
    return elapsed


def case_missing_city(quillmoor, site, work):
    elapsed = case_failed_row(quillmoor, site, work, [],
                              'region page: no http(s) link with the text "Austin" on ')
    # Found at once, not by the 60 s deadline.
    check(elapsed < 60, "took %.0f s" % elapsed)


def case_stalled_page(quillmoor, site, work):
    case_failed_row(quillmoor, site, work, ["--step-timeout", "5"],
                    "the page did not complete within 5 s")


def case_alert_loop(quillmoor, site, work):
    case_failed_row(quillmoor, site, work, ["--step-timeout", "5"], "within 5 s")


def seconds_taken(entry):
    moments = [time.mktime(time.strptime(entry[key], "%Y-%m-%dT%H:%M:%SZ")) for key in ("started", "ended")]
    return moments[1] - moments[0]


def case_headings_row(quillmoor, site, work):
    """A batch started on the headings row: that row fails at once, quoting its cell, the next goes out."""
    path = os.path.join(work, "ads.xls")
    write_xls(path, [("City", "E-mail"), ROWS[0]])
    reason = 'home page: the city cell "City" does not read "Region > City"'
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--step-timeout", "5", "--on-failure", "stop"]), timeout=120)
    check(code == 3, "under --on-failure stop quillmoor exited %d, not 3" % code)
    check("quillmoor: row 1 failed: " + reason in out, "no failure quoting the cell:\n" + out)
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 0 published, 1 failed, 0 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    check(site.entries("post") == [], "something was posted")

    code, out, _ = finish(run_program(quillmoor, site, work, path, extra=["--step-timeout", "5"]),
                          timeout=120)
    check(code == 3, "quillmoor exited %d, not 3" % code)
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 1 published, 1 failed, 0 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    check_posted(site, ROWS[:1])
    record = record_lines(path)[-2:]
    check([(r["row"], r["outcome"], r["step"]) for r in record]
          == [(1, "failed", "home page"), (2, "published", "confirmation page")], "record: %r" % record)
    check(record[0]["reason"].startswith(reason), "reason: " + record[0]["reason"])
    check(seconds_taken(record[0]) <= 5, "the row took %d s to fail" % seconds_taken(record[0]))


FIVE_ROWS = ROWS + [("Texas > Dallas", "dee@example.com"), ("Florida > Miami", "eve@example.com")]


def check_published_rows_marked(path):
    """Every row the record lists as published carries its city mark on disk."""
    marks, _ = marks_xls(path)
    for entry in record_lines(path):
        if entry["outcome"] == "published":
            check(marks[(entry["row"] - 1, 0)] == (True, BLUE),
                  "published row %d unmarked on disk" % entry["row"])


def offices_of(pid):
    """Process ids of offices started by the quillmoor process `pid` (its pipe names it)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                words = cmdline.read().split(b"\0")
        except OSError:
            continue
        if any(b"pipe,name=quillmoor-%d;" % pid in word for word in words):
            found.append(int(entry))
    return found


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while not condition():
        check(time.time() < deadline, "waited %d s for %s" % (seconds, what))
        time.sleep(0.2)


def case_kill_resume(quillmoor, site, work):
    """kill -9 after two of five rows: marks on disk, nothing left running, resume posts the rest once."""
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    path = os.path.join(work, "ads.xls")
    write_xls(path, FIVE_ROWS)
    # A pause between postings keeps the kill between rows 2 and 3 however fast the pages come.
    program = run_program(quillmoor, site, work, path, extra=["--pause", "3"], tmpdir=tmp)
    wait_for(lambda: [r["outcome"] for r in record_lines(path)] == ["published"] * 2
             or program.poll() is not None, 180, "two published rows")
    check(program.poll() is None, "quillmoor ended before it was killed")
    offices = offices_of(program.pid)
    check(offices, "no office of the run found")
    program.kill()
    program.communicate()
    wait_for(lambda: not offices_of(program.pid), 20, "the office to end")
    lock = os.path.join(work, ".~lock.ads.xls#")
    # The office's profile held its temporary files too; what is left is the program's own.
    wait_for(lambda: not os.path.exists(lock)
             and not [name for name in os.listdir(tmp) if not name.startswith("runtime-")], 20,
             "the lock file and the temporary profile to go")
    # The record line is on disk before the workbook's store: a kill in between
    # leaves the last recorded row's marks to the resumed run.
    marks, _ = marks_xls(path)
    check(marks[(0, 0)] == (True, BLUE) and marks[(0, 1)] == (True, RED),
          "row 1 not marked on disk: %r" % ((marks[(0, 0)], marks[(0, 1)]),))

    code, out, _ = finish(run_program(quillmoor, site, work, path, extra=["--resume"], tmpdir=tmp))
    check(code == 0, "the resumed run exited %d" % code)
    for row in (1, 2):
        check("quillmoor: skipped row %d: published at " % row in out, "row %d not skipped" % row)
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 3 published, 0 failed, 2 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    posts = [(p["region"], p["city"], p["fields"]["FromEMail"]) for p in site.entries("post")]
    expected = [tuple(cell.split(" > ")) + (mail,) for cell, mail in FIVE_ROWS]
    check(sorted(posts) == sorted(expected), "the site received %r" % posts)
    outcomes = [(r["row"], r["outcome"]) for r in record_lines(path)]
    check(outcomes[-5:] == [(1, "skipped"), (2, "skipped"), (3, "published"), (4, "published"),
                            (5, "published")], "record: %r" % outcomes)
    marks, _ = marks_xls(path)
    for r in range(5):
        check(marks[(r, 0)] == (True, BLUE) and marks[(r, 1)] == (True, RED),
              "row %d not marked after the resume: %r" % (r + 1, (marks[(r, 0)], marks[(r, 1)])))


AUSTIN_PUBLISH = "/texas/austin/post/for-sale-wanted/furniture/publish"


def case_kill_publishing(quillmoor, site, work):
    """kill -9 after the press that publishes, before the confirmation: resume does not post it again."""
    path = os.path.join(work, "ads.xls")
    write_xls(path, ROWS[:2])
    status = ["--status-column", "4"]
    # The site publishes row 1's ad and holds its answer: the kill lands in between.
    program = run_program(quillmoor, site, work, path, extra=status)
    wait_for(lambda: site.entries("post") or program.poll() is not None, 120, "row 1's ad on the site")
    if program.poll() is not None:
        out, err = program.communicate()
        raise Failure("quillmoor ended (exit %d) before it was killed:\n%s%s"
                      % (program.returncode, out, err))
    program.kill()
    program.communicate()
    wait_for(lambda: not offices_of(program.pid), 20, "the office to end")
    record = record_lines(path, publishing=True)
    check([(r["row"], r["outcome"]) for r in record] == [(1, "publishing")], "record: %r" % record)

    code, out, _ = finish(run_program(quillmoor, site, work, path, extra=status + ["--resume"]))
    check(code == 0, "the resumed run exited %d" % code)
    check("quillmoor: skipped row 1: may have been published" in out, "row 1 not skipped:\n" + out)
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 1 published, 0 failed, 1 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    check([p["city"] for p in site.entries("post")] == ["Austin", "Toronto"],
          "the site received %r" % [p["city"] for p in site.entries("post")])
    _, values = marks_xls(path)
    check(values.get((0, 3), "").startswith("skipped: may have been published"),
          "row 1's status cell: %r" % values.get((0, 3)))

    # Asked to, a resumed run posts it again (the site still holds its answer).
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=status + ["--resume", "--repost-unconfirmed",
                                                      "--step-timeout", "5"]))
    check(code == 3, "the reposting run exited %d, not 3" % code)
    check("quillmoor: posting row 1" in out and "quillmoor: skipped row 2: published at " in out,
          "the reposting run:\n" + out)
    check([p["city"] for p in site.entries("post")] == ["Austin", "Toronto", "Austin"],
          "the site received %r" % [p["city"] for p in site.entries("post")])


def write_slow_ods(path):
    """A small .ods the office takes long to load: one text over sixty million cells."""
    import zipfile
    media = "application/vnd.oasis.opendocument.spreadsheet"
    content = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
               ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
               ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet><table:table table:name="Slow">'
               '<table:table-row table:number-rows-repeated="300000">'
               '<table:table-cell table:number-columns-repeated="200" office:value-type="string">'
               '<text:p>Texas &gt; Austin</text:p></table:table-cell></table:table-row>'
               '</table:table></office:spreadsheet></office:body></office:document-content>\n')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"'
                ' manifest:version="1.2"><manifest:file-entry manifest:full-path="/"'
                ' manifest:media-type="%s"/><manifest:file-entry manifest:full-path="content.xml"'
                ' manifest:media-type="text/xml"/></manifest:manifest>\n' % media)
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"), media)
        archive.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
        archive.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


def case_kill_loading(quillmoor, site, work):
    """kill -9 while the office loads the workbook: the office goes, and its lock with it."""
    path = os.path.join(work, "slow.ods")
    write_slow_ods(path)
    lock = os.path.join(work, ".~lock.slow.ods#")
    program = subprocess.Popen([quillmoor, "--check", "--workbook", path, "--start-row", "1",
                                "--city-column", "1", "--email-column", "2"],
                               env=program_environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: os.path.exists(lock) or program.poll() is not None, 60,
                 "the office's lock on the workbook")
        check(program.poll() is None, "--check ended before it was killed")
    finally:
        program.kill()
        program.wait()
    wait_for(lambda: not offices_of(program.pid), 30, "the office to end")
    wait_for(lambda: not os.path.exists(lock), 10, "the lock file to go")


def case_sigterm(quillmoor, site, work):
    """SIGTERM (what timeout sends) ends the run as a closed window would: saved, recorded, office gone."""
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    path = os.path.join(work, "ads.xls")
    write_xls(path, FIVE_ROWS)
    # A pause between postings: the five rows take under a second, and the
    # signal must come before they are all done.
    program = run_program(quillmoor, site, work, path, extra=["--pause", "3"], tmpdir=tmp)
    wait_for(lambda: record_lines(path) or program.poll() is not None, 180, "a published row")
    check(program.poll() is None, "quillmoor ended before the signal: %r" % (program.poll(),))
    program.send_signal(signal.SIGTERM)
    code, out, _ = finish(program, timeout=60)
    check(code == 128 + signal.SIGTERM, "quillmoor exited %d" % code)
    lines = out.rstrip().splitlines()
    check("quillmoor: ended by signal 15" in lines, "no word of the signal")
    check(lines[-1].startswith("quillmoor: done: "), "last line: " + lines[-1])
    # Told to end, the office goes a moment after the program, its lock and profile with it.
    wait_for(lambda: not offices_of(program.pid)
             and not os.path.exists(os.path.join(work, ".~lock.ads.xls#"))
             and not [n for n in os.listdir(tmp) if n.startswith("quillmoor-office-")], 10,
             "the office, the lock file and the profile to go")
    check_published_rows_marked(path)


def case_stopped_office(quillmoor, site, work):
    """An office stopped with SIGSTOP mid-batch: exit 1 within its deadline, marks of the rows before on disk."""
    path = os.path.join(work, "ads.xls")
    write_xls(path, FIVE_ROWS)
    # A pause between postings, so that the stop lands between rows: after the
    # first row's store (a lengthy call, 60 s), before the next quick one (10 s).
    program = run_program(quillmoor, site, work, path, extra=["--pause", "4"])
    wait_for(lambda: record_lines(path) or program.poll() is not None, 180, "a published row")
    time.sleep(1.5)
    offices = offices_of(program.pid)
    check(offices, "no office of the run found")
    for office in offices:
        os.kill(office, signal.SIGSTOP)
    stopped = time.time()
    code, out, err = finish(program, timeout=60)
    # The next office call waits 10 s; the program then records and stores what it can.
    check(time.time() - stopped < 10 + 20, "took %.0f s after the stop" % (time.time() - stopped))
    check(code == 1, "quillmoor exited %d, not 1" % code)
    check("did not answer within 10 s" in err, "no message naming the hang: " + err)
    check_published_rows_marked(path)
    wait_for(lambda: not offices_of(program.pid), 20, "the stopped office to end")


def case_last_row(quillmoor, site, work):
    """Row 32767 is the counter's last: posted once, then the batch ends."""
    import xlwt
    path = os.path.join(work, "ads.xls")
    book = xlwt.Workbook()
    sheet = book.add_sheet("Ads")
    for row in (32765, 32766):  # rows 32766 and 32767
        sheet.write(row, 0, ROWS[0][0])
        sheet.write(row, 1, ROWS[0][1])
    book.save(path)
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--start-row", "32767"]), timeout=120)
    check(code == 0, "quillmoor exited %d" % code)
    check("row 32767 is the last row there is: the batch ends" in out, "no end at the last row")
    check(out.rstrip().splitlines()[-1] == "quillmoor: done: 1 published, 0 failed, 0 skipped",
          "last line: " + out.rstrip().splitlines()[-1])
    check(len(site.entries("post")) == 1, "posts: %d" % len(site.entries("post")))


def case_ampersand(quillmoor, site, work):
    """A sub-category whose name holds "&" is found though its markup reads "&amp;"."""
    ad = dict(AD, subCategory="baby & kid stuff")
    path = os.path.join(work, "ads.xls")
    write_xls(path, ROWS[:1])
    code, out, _ = finish(run_program(quillmoor, site, work, path, ad=ad), timeout=120)
    check(code == 0, "quillmoor exited %d" % code)
    check_posted(site, ROWS[:1], ad)


# Pictures as the site checks them: by their first bytes.
PICTURES = {
    "front.jpg": b"\xff\xd8\xff\xe0" + bytes(range(256)) * 8,
    "side.png": b"\x89PNG\r\n\x1a\n" + b"\x00\x01" * 1000,
    "back.gif": b"GIF89a" + b"\x7f" * 300,
}
HEADINGS = ["City", "E-mail", "Colour", "Title", "Price", "Pictures", "Status"]


def write_per_row_xlsx(path, rows, headings=HEADINGS):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    for r, row in enumerate([headings] + rows, start=1):
        for c, value in enumerate(row, start=1):
            if value is not None:
                sheet.cell(r, c, value)
    book.save(path)


def status_cells(path, column=7):
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    return [sheet.cell(r, column).value for r in range(2, sheet.max_row + 1)]


def case_per_row_ads(quillmoor, site, work):
    os.mkdir(os.path.join(work, "shots"))
    for name, data in PICTURES.items():
        with open(os.path.join(work, "shots", name), "wb") as picture:
            picture.write(data)
    side = os.path.join(work, "shots", "side.png")
    rows = [
        ["Texas > Austin", "ann@example.com", "Red", "{C} sofa in {City}", "80",
         "shots/front.jpg; " + side],
        ["Ontario > Toronto", "bob@example.com", "Blue", "Oak table", "120.50", "shots/back.gif"],
        ["California > San Diego", "cy@example.com", None, None, None, None],
        ["Texas > Dallas", "dee@example.com", None, "Lamp", "5", "shots/missing.jpg"],
    ]
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows)
    process = run_program(quillmoor, site, work, path, extra=("--start-row", "2"))
    code, out, _ = finish(process)
    check(code == 3, "quillmoor exited %d, not 3 for the row with a missing picture" % code)
    check("per-row columns: Title (D), Price (E), Pictures (F), Status (G)" in out,
          "the columns found were not told")
    check("done: 3 published, 1 failed, 0 skipped" in out, "no batch summary")

    posts = site.entries("post")
    check(len(posts) == 3, "expected 3 posts, the journal has %d" % len(posts))
    expected = [("Red sofa in Austin", "80", ["front.jpg", "side.png"]),
                ("Oak table", "120.5", ["back.gif"]),
                (AD["title"], "12.5", [])]
    for post, (title, ask, pictures) in zip(posts, expected):
        fields = post["fields"]
        check((fields["PostingTitle"], fields["Ask"]) == (title, ask),
              "posted %r at %r, not %r at %r" % (fields["PostingTitle"], fields["Ask"], title, ask))
        got = [(p["name"], p["size"], p["sha256"]) for p in post["pictures"]]
        want = [(name, len(PICTURES[name]), hashlib.sha256(PICTURES[name]).hexdigest())
                for name in pictures]
        check(got == want, "pictures of %r: %r, not %r" % (title, got, want))
    check(all(post["city"] != "Dallas" for post in posts), "the row with a missing picture was posted")

    statuses = status_cells(path)
    for status in statuses[:3]:
        check(status and status.startswith("published ") and site.url in status,
              "status cell reads %r" % status)
    check(statuses[3].startswith("failed: home page: column F (Pictures): no picture at ")
          and "missing.jpg" in statuses[3], "status of the failed row: %r" % statuses[3])
    failed = [line for line in record_lines(path) if line["outcome"] == "failed"]
    check([(f["row"], f["step"]) for f in failed] == [(5, "home page")],
          "the failed row did not fail before the site: %r" % failed)


def case_check(quillmoor, site, work):
    with open(os.path.join(work, "notes.txt"), "w") as notes:
        notes.write("not a picture")
    with open(os.path.join(work, "front.jpg"), "wb") as picture:
        picture.write(PICTURES["front.jpg"])
    rows = [
        ["Texas > Austin", "ann@example.com", "Red", "{C} sofa", "80", "front.jpg"],
        ["Austin", "bob@example.com", None, None, None, None],
        ["Texas > Dallas", None, None, None, None, None],
        ["Texas > Waco", "cy@example.com", None, "Sofa in {Zip}", None, None],
        ["Texas > Waco", "cy@example.com", None, None, "$80", "gone.jpg; notes.txt"],
    ]
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows)
    ad_path = os.path.join(work, "ad.json")
    with open(ad_path, "w", encoding="utf-8") as ad_file:
        json.dump(AD, ad_file)
    command = [quillmoor, "--check", "--ad", ad_path, "--workbook", path, "--start-row", "2",
               "--city-column", "1", "--email-column", "2"]
    process = subprocess.Popen(command, env=program_environment(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    code, out, err = finish(process, timeout=120)
    check(code == 3, "--check exited %d, not 3" % code)
    check(out.splitlines() == [
        'row 3, column A (City): the city cell "Austin" does not read "Region > City"',
        "row 4, column B (E-mail): no e-mail address",
        'row 5, column D (Title): the placeholder "{Zip}" names nothing '
        "(use {City}, {Region} or a column's letters such as {C})",
        'row 6, column E (Price): the price "$80" is not a plain number such as 1234.50',
        'row 6, column F (Pictures): no picture at "%s/gone.jpg"' % work,
        'row 6, column F (Pictures): "%s/notes.txt" is not a JPEG, PNG or GIF picture' % work,
    ], "--check printed:\n" + out)
    check("quillmoor: 5 rows checked, 6 problems found" in err, "the check said: " + err)
    check(not site.entries("post"), "--check reached the site")

    write_per_row_xlsx(path, rows[:1])
    process = subprocess.Popen(command, env=program_environment(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    code, out, err = finish(process, timeout=120)
    check(code == 0 and out == "", "a clean workbook: exit %d, printed %r" % (code, out))
    check("quillmoor: 1 row checked, no problems found" in err, "the clean check said: " + err)


# The workbook fixtures' writers and readers, shared with the office adapter's tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "workbook", "uno", "tests"))


def write_rows(path, rows):
    """A workbook of `rows` (city, e-mail) in the format its name gives."""
    kind = os.path.splitext(path)[1]
    if kind == ".ods":
        import workbook_fixtures
        from xml.sax.saxutils import escape
        cells = "".join(
            "<table:table-row>%s</table:table-row>" % "".join(
                '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                % escape(value) for value in row) for row in rows)
        content = workbook_fixtures.ODS_CONTENT
        start = content.index("<table:table-row>")
        end = content.index("</table:table>")
        workbook_fixtures.write_odf(path, "application/vnd.oasis.opendocument.spreadsheet",
                                    content[:start] + cells + content[end:])
    else:
        (write_xls if kind == ".xls" else write_xlsx)(path, rows)


def dumped_cells(path):
    """{(row, column): (bold, colour, value)} as an independent reader sees them."""
    import workbook_fixtures
    readers = {".xls": workbook_fixtures.dump_xls, ".xlsx": workbook_fixtures.dump_xlsx,
               ".ods": workbook_fixtures.dump_ods}
    return {(row, column): (bold, colour, value) for row, column, bold, colour, value
            in readers[os.path.splitext(path)[1]](path)}


def fill_disk(folder):
    """Writes into `folder` until its disk has no room left."""
    with open(os.path.join(folder, "filler"), "ab", buffering=0) as filler:
        for size in (65536, 4096, 1):
            try:
                while True:
                    filler.write(bytes(size))
            except OSError:
                pass


def run_check(quillmoor, work, path, start_row, extra=()):
    """quillmoor --check of the workbook with the usual ad and columns: exit code, out, err."""
    ad_path = os.path.join(work, "ad.json")
    with open(ad_path, "w", encoding="utf-8") as ad_file:
        json.dump(AD, ad_file)
    process = subprocess.Popen(
        [quillmoor, "--check", *extra, "--ad", ad_path, "--workbook", path,
         "--start-row", str(start_row), "--city-column", "1", "--email-column", "2"],
        env=program_environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return finish(process, timeout=120)


def office_opens(quillmoor, path, work):
    """The office opens the workbook: --check reads it through the program's office adapter."""
    code, _, err = run_check(quillmoor, work, path, 1)
    check(code in (0, 3) and "Error!" not in err, "the office cannot open %s: %s" % (path, err))


def full_disk_run(quillmoor, site, work, kind, rows, free=None, fill_after=None, fails=True):
    """One batch onto a small disk that runs full: exit 1, the lack of space told,
    the workbook whole with the marks of every row whose store succeeded.
    `free`: bytes left at the start; `fill_after`: the disk fills once that many
    rows are recorded (all of them: nothing is left to store, and with `fails`
    false the batch ends well). Returns the rows marked on disk."""
    disk = os.path.join(work, "disk")
    os.mkdir(disk)
    # As root, here and in CI: a test that cannot mount one fails.
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=400k", "tmpfs", disk], check=True)
    try:
        path = os.path.join(disk, "ads." + kind)
        write_rows(path, rows)
        original = open(path, "rb").read()
        before = dumped_cells(path)
        if free is not None:
            fill_disk(disk)
            filler = os.path.join(disk, "filler")
            os.truncate(filler, max(0, os.path.getsize(filler) - free))
        # A pause between postings keeps the fill between two rows' stores.
        extra = ["--pause", "2"] if fill_after is not None else []
        program = run_program(quillmoor, site, work, path, extra=extra)
        if fill_after is not None:
            wait_for(lambda: len(record_lines(path)) >= fill_after or program.poll() is not None,
                     120, "%d recorded rows" % fill_after)
            time.sleep(1)  # the row's store ends well inside the pause
            fill_disk(disk)
        code, _, err = finish(program, timeout=180)
        check(code == (1 if fails else 0), "quillmoor exited %d, not %d" % (code, 1 if fails else 0))
        check(("no space left on the disk holding it" in err) == fails,
              "the lack of space was %stold" % ("not " if fails else ""))

        published = [r["row"] for r in record_lines(path) if r["outcome"] == "published"]
        after = dumped_cells(path)
        marked = [r for r in range(1, len(rows) + 1) if after[(r, 1)][:2] == (True, "0000ff")]
        # All published rows but the last, whose store failed, unless only the closing one did.
        check(marked in (published, published[:-1]), "marked %r, published %r" % (marked, published))
        check({key: cell[2] for key, cell in after.items()} ==
              {key: cell[2] for key, cell in before.items()}, "cell values changed")
        if not marked:
            check(open(path, "rb").read() == original, "the workbook changed though no store succeeded")
        ours = {"ads." + kind, "ads.%s.quillmoor.jsonl" % kind, "filler"}
        check(set(os.listdir(disk)) <= ours, "left in the folder: %r" % (set(os.listdir(disk)) - ours))
        # The office needs room for its lock: it reads a copy off the full disk.
        copy = os.path.join(work, "after." + kind)
        shutil.copy(path, copy)
        office_opens(quillmoor, copy, work)
        print("   exit %d, workbook whole (%d bytes), rows marked on disk %r, recorded as published %r"
              % (code, len(open(path, "rb").read()), marked, published))
        return marked
    finally:
        subprocess.run(["umount", disk], check=False)


def case_full_disk(quillmoor, site, work, kind):
    """The first and a middle store each fail for want of space; a disk that fills
    after every row was stored costs nothing, since closing has nothing more to store."""
    rows = FIVE_ROWS
    runs = [
        ("the first store", dict(free=8192), lambda marked: marked == []),
        ("a middle store", dict(fill_after=2), lambda marked: marked == [1, 2]),
        ("a disk full after the last store", dict(fill_after=len(rows), fails=False),
         lambda marked: marked == list(range(1, len(rows) + 1))),
    ]
    # Measured with a 30-row .xlsx of about 5 KiB: each left it destroyed or unmarked.
    if kind == "xlsx":
        thirty = [("Texas > Austin", "row%d@example.com" % r) for r in range(1, 31)]
        runs += [("%d bytes free" % free, dict(free=free, rows=thirty), lambda marked: True)
                 for free in (30000, 20000, 12000)]
    for what, options, expected in runs:
        print("-- %s fails (%s)" % (what, kind))
        run_rows = options.pop("rows", rows)
        run_work = os.path.join(work, what.replace(" ", "-"))
        os.mkdir(run_work)
        marked = full_disk_run(quillmoor, site, run_work, kind, run_rows, **options)
        check(expected(marked), "%s: rows marked on disk %r" % (what, marked))


def case_user_flow(quillmoor, site, work):
    """A flow file of the user's own is the one walked: here its form gives another title."""
    classic = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "flow",
                           "flows", "classic.yaml")
    with open(classic, encoding="utf-8") as source:
        text = source.read()
    check('to: "{Title}"' in text, "the built-in flow sets no title")
    mine = os.path.join(work, "mine.yaml")
    with open(mine, "w", encoding="utf-8") as out:
        out.write(text.replace('to: "{Title}"', 'to: "{Title} from my flow, {Postal Code}"'))
    # A heading of the headings row names the cell under it.
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, [["Texas > Austin", "ann@example.com", "78701"]],
                       headings=["City", "E-mail", "Postal Code"])
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--flow", mine, "--start-row", "2"]), timeout=120)
    check(code == 0, "quillmoor exited %d" % code)
    titles = [post["fields"]["PostingTitle"] for post in site.entries("post")]
    check(titles == [AD["title"] + " from my flow, 78701"], "posted titles: %r" % titles)


def case_flow_check(quillmoor, site, work):
    """--check judges a flow's placeholders against the workbook's headings, with their lines."""
    mine = os.path.join(work, "mine.yaml")
    with open(mine, "w", encoding="utf-8") as out:
        out.write("flow: mine\ncounted: true\npages:\n  - page: posting form\n    do:\n"
                  "      - set field: Ask\n        to: \"{Price}\"\n"
                  "      - set field: postal\n        to: \"{Postal Code}\"\n"
                  "      - set field: zip\n        to: \"{Zip}\"\n")
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, [["Texas > Austin", "ann@example.com", "78701"]],
                       headings=["City", "E-mail", "Postal Code"])
    code, out, err = run_check(quillmoor, work, path, 2, extra=["--flow", mine])
    check(code == 3, "--check exited %d, not 3" % code)
    check(out.splitlines() == ['%s:10:9: the placeholder "{Zip}" names nothing (use {Region}, '
                               "{City}, {E-mail}, {Title}, {Price}, {Text}, {Location}, {Category}, "
                               "{Sub Category}, {Picture Count}, {Reply Options}, a column's letters "
                               "such as {C} or a heading of the headings row)" % mine], "--check printed:\n" + out)
    check("1 row checked, no problems found; the flow has 1 problem" in err, "summary: " + err)


TODAY_HEADINGS = ["City", "E-mail", "Postal Code", "Condition", "Title", "Pictures", "Status"]


def write_pictures(work):
    os.mkdir(os.path.join(work, "shots"))
    for name, data in PICTURES.items():
        with open(os.path.join(work, "shots", name), "wb") as picture:
            picture.write(data)


def run_today(quillmoor, site, work, rows, extra=()):
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows, headings=TODAY_HEADINGS)
    process = run_program(quillmoor, site, work, path,
                          extra=["--flow", "today", "--start-row", "2", *extra])
    code, out, _ = finish(process, timeout=180)
    return path, code, out


def case_today(quillmoor, site, work):
    """Today's pages end to end: a sub-area for some rows only, the returning user's page from
    the second posting on, the map asking to keep the area, pictures sent all at once."""
    write_pictures(work)
    rows = [
        ["Texas > Austin", "ann@example.com", "78701", "like new", "Red sofa",
         "shots/front.jpg; shots/side.png"],
        ["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table", "shots/back.gif"],
        ["California > San Diego", "cy@example.com", "10001", "new", None, None],
    ]
    path, code, out = run_today(quillmoor, site, work, rows)
    check(code == 0, "quillmoor exited %d" % code)
    check("done: 3 published, 0 failed, 0 skipped" in out, "no batch summary")
    posts = site.entries("post")
    check(len(posts) == 3, "expected 3 posts, the journal has %d" % len(posts))
    expected = [("Texas", "Austin", "78701", "20", "Red sofa", ["front.jpg", "side.png"], "continue"),
                ("Ontario", "", "M5V 2T6", "40", "Oak table", ["back.gif"], "continue"),
                ("California", "San Diego", "10001", "10", AD["title"], [], "keep_old_area")]
    for post, (area, subarea, postal, condition, title, pictures, answer) in zip(posts, expected):
        fields = post["fields"]
        got = (post["area"], post["subarea"], post["type"], post["category"], fields.get("postal"),
               fields.get("condition"), fields.get("PostingTitle"), fields.get("price"), post["map"])
        want = (area, subarea, "for sale by owner", "furniture - by owner", postal, condition,
                title, "12.5", answer)
        check(got == want, "posted %r, not %r" % (got, want))
        check_pictures_sent(post, pictures, title)
    statuses = status_cells(path)
    for status, post in zip(statuses, posts):
        check(status and status.startswith("published ") and status.endswith(post["address"]),
              "status cell %r does not name %s" % (status, post["address"]))
    pages = [line["step"] for line in record_lines(path)]
    check(pages == ["thanks for posting"] * 3, "the record's pages: %r" % pages)


def case_today_outcome(quillmoor, site, work, outcome):
    """What the site says at the end of a posting is the row's outcome."""
    rows = [["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table", None],
            ["Ontario > Ottawa", "dee@example.com", "K1A 0B1", "fair", "Lamp", None]]
    path, code, out = run_today(quillmoor, site, work, rows, extra=["--resume"])
    statuses = status_cells(path)
    lines = record_lines(path)
    if outcome == "refused":
        check(code == 3, "quillmoor exited %d, not 3" % code)
        check(site.entries("post") == [], "a refused form was posted")
        for status in statuses:
            check(status.startswith("failed: refused form: the site refused the form: ") and
                  "postal code" in status, "status cell: %r" % status)
    elif outcome == "limited":
        check(code == 3, "quillmoor exited %d, not 3" % code)
        check(len(site.entries("post")) == 1, "the limit did not stop the second posting")
        check("the site takes no more postings for now: the batch ends" in out, "no end told")
        check(statuses[1].startswith("failed: posting limit: the site takes no more postings "
                                     "for now: ") and "you are posting too rapidly" in statuses[1],
              "status of the limited row: %r" % statuses[1])
        check([l["outcome"] for l in lines] == ["published", "failed"],
              "record: %r" % [l["outcome"] for l in lines])
    else:
        check(code == 0, "quillmoor exited %d" % code)
        check(len(site.entries("awaiting")) == 2, "the site holds %d" % len(site.entries("awaiting")))
        check("done: 0 published, 0 failed, 0 skipped, 2 awaiting confirmation" in out,
              "no batch summary")
        for status in statuses:
            check(status.startswith("awaiting confirmation: check your email for a link"),
                  "status cell: %r" % status)
        # A resumed batch posts neither again.
        code, out = finish(run_program(quillmoor, site, work, path,
                                       extra=["--flow", "today", "--start-row", "2",
                                              "--resume"]), timeout=120)[:2]
        check(code == 0 and "done: 0 published, 0 failed, 2 skipped" in out,
              "the resumed batch: %d\n%s" % (code, out))
        check(len(site.entries("awaiting")) == 2, "an awaiting row was posted again")


def case_rehearse(quillmoor, site, work):
    """A rehearsal walks each row up to the press that would publish and changes nothing."""
    write_pictures(work)
    rows = [["Texas > Austin", "ann@example.com", "78701", "like new", "Red sofa", "shots/back.gif"],
            ["Atlantis > Poseidonia", "bob@example.com", "00000", "good", "Oak table", None],
            ["Ontario > Toronto", "cy@example.com", "M5V 2T6", "good", "Lamp", None]]
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows, headings=TODAY_HEADINGS)
    with open(path, "rb") as book:
        before = hashlib.sha256(book.read()).hexdigest()
    # The row that cannot be walked waits for its choice within the deadline.
    process = run_program(quillmoor, site, work, path,
                          extra=["--flow", "today", "--start-row", "2", "--rehearse",
                                 "--step-timeout", "3"])
    code, out, _ = finish(process, timeout=180)
    check(code == 3, "quillmoor exited %d, not 3 for the row that cannot be walked" % code)
    check(site.entries("post") == [], "a rehearsal posted")
    with open(path, "rb") as book:
        check(hashlib.sha256(book.read()).hexdigest() == before, "the workbook changed")
    check(not os.path.exists(path + ".quillmoor.jsonl"), "a rehearsal wrote a run record")
    lines = [line[len("quillmoor: "):] for line in out.splitlines()
             if line.startswith("quillmoor: row ")]
    check(len(lines) == 3, "report lines: %r" % lines)
    check(lines[0].startswith('row 2: area page \u2713 (chose "Texas", pressed "continue") \u2026 '
                              'sub-area page \u2713 (chose "Austin"')
          and 'images page \u2713 (chose 1 picture(s), pressed "done with images")' in lines[0]
          and lines[0].endswith('preview page \u2713 stopped before "publish"'), lines[0])
    check(lines[1].startswith('row 3: area page \u2717 no choice "Atlantis" in the list "n" '
                              'within 3 s'), lines[1])
    check("sub-area" not in lines[2] and lines[2].endswith('stopped before "publish"'), lines[2])
    check("done: 2 rehearsed, 1 failed" in out, "no summary")
    kept = sorted(os.listdir(path + ".quillmoor-rehearsal"))
    for page in ("area-page", "sub-area-page", "posting-form", "images-page", "preview-page"):
        check("row-00002-%s.png" % page in kept and "row-00002-%s.html" % page in kept,
              "no picture and page of row 2's %s: %r" % (page, kept))
    # Each page pictured as it came, not the one before or after: no two alike.
    pictures = {}
    for name in kept:
        if name.startswith("row-00002-") and name.endswith(".png"):
            with open(os.path.join(path + ".quillmoor-rehearsal", name), "rb") as picture:
                pictures.setdefault(hashlib.sha256(picture.read()).hexdigest(), []).append(name)
    alike = [names for names in pictures.values() if len(names) > 1]
    check(not alike, "pictures alike: %r" % alike)


def case_retry_failed(quillmoor, site, work):
    """--retry-failed posts again exactly the rows whose last word in the record is a failure."""
    rows = [("Texas > Austin", "ann@example.com"), ("Texas > Dallas", "bob@example.com"),
            ("Ontario > Toronto", "cy@example.com"), ("Texas > Houston", "dee@example.com")]
    path = os.path.join(work, "ads.xlsx")
    write_xlsx(path, rows)
    code, out, _ = finish(run_program(quillmoor, site, work, path))
    check(code == 3 and "done: 2 published, 2 failed, 0 skipped" in out,
          "the first run: %d\n%s" % (code, out))
    # The site has mended its pages: a retry posts the two failed rows and nothing else.
    os.mkdir(os.path.join(work, "mended"))
    mended = Site(sys.argv[2], os.path.join(work, "mended"))
    try:
        code, out, _ = finish(run_program(quillmoor, mended, work, path,
                                          extra=["--retry-failed"]))
        check(code == 0 and "done: 2 published, 0 failed, 0 skipped" in out,
              "the retry: %d\n%s" % (code, out))
        posted = [post["city"] for post in mended.entries("post")]
        check(posted == ["Dallas", "Houston"], "the retry posted %r" % posted)
        code, out, _ = finish(run_program(quillmoor, mended, work, path,
                                          extra=["--retry-failed"]))
        check(code == 0 and "nothing to post again" in out, "a second retry: %d\n%s" % (code, out))
        check(len(mended.entries("post")) == 2, "a second retry posted again")
    finally:
        mended.stop()


def today_flow_text():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "flow", "flows",
                        "today.yaml")
    with open(path, encoding="utf-8") as source:
        return source.read()


PUBLISH_MARKED = """      - press: publish
        by: value
        publishes: true
"""


def write_flow(work, text):
    mine = os.path.join(work, "mine.yaml")
    with open(mine, "w", encoding="utf-8") as out:
        out.write(text)
    return mine


def case_flow_unmarked(quillmoor, site, work):
    """A flow that can publish but marks no press as the one that does is refused as it loads."""
    text = today_flow_text()
    check(PUBLISH_MARKED in text, "the today flow's publish press is not where it was")
    unmarked = text.replace(PUBLISH_MARKED, "      - press: publish\n        by: value\n")
    mine = write_flow(work, unmarked)
    line = next(n for n, l in enumerate(unmarked.splitlines(), start=1)
                if "page: confirmation by e-mail" in l)
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, [["Texas > Austin", "ann@example.com", "78701"]],
                       headings=TODAY_HEADINGS)
    expected = ('%s:%d:5: no press is marked "publishes: true": a rehearsal would not know where '
                "to stop, and a batch could not note the row before it publishes" % (mine, line))
    for extra in (["--rehearse"], ["--check"]):
        process = run_program(quillmoor, site, work, path,
                              extra=["--flow", mine, "--start-row", "2", *extra])
        code, _, err = finish(process, timeout=60)
        check(code == 2, "%s: quillmoor exited %d, not 2" % (extra[0], code))
        check(expected in err, "%s did not say: %s\n%s" % (extra[0], expected, err))
    check(site.entries("post") == [], "a refused flow posted")


def case_rehearse_unmarked(quillmoor, site, work):
    """The press marked as publishing never shows, so the rehearsal publishes: it stops at once,
    and the row is on record as published, so that a resumed batch posts only the others."""
    mine = write_flow(work, today_flow_text().replace(
        PUBLISH_MARKED, "      - press: publish\n        by: value\n"
                        "      - press: publish my ad now\n        publishes: true\n"
                        "        optional: true\n"))
    rows = [["Texas > Austin", "ann@example.com", "78701", "like new", "Red sofa", None],
            ["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table", None],
            ["Texas > Dallas", "cy@example.com", "75201", "good", "Lamp", None]]
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows, headings=TODAY_HEADINGS)
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--flow", mine, "--start-row", "2", "--rehearse"]),
                          timeout=120)
    check(code == 1, "the rehearsal exited %d, not 1" % code)
    check('quillmoor: row 2: the rehearsal reached "thanks for posting" after pressing "publish": '
          'the site has published this row; mark that press "publishes: true"' in out,
          "the rehearsal did not tell what happened")
    check("done: 0 rehearsed, 1 published by mistake" in out, "no summary")
    posts = site.entries("post")
    check(len(posts) == 1, "the rehearsal went on: the site has %d posts" % len(posts))
    lines = record_lines(path)
    check([(l["row"], l["outcome"], l["address"]) for l in lines] ==
          [(2, "published", posts[0]["address"])], "the record: %r" % lines)
    statuses = status_cells(path)
    check(statuses[0] and statuses[0].startswith("published ")
          and statuses[0].endswith(posts[0]["address"]), "status cell: %r" % statuses[0])
    check(statuses[1] is None and statuses[2] is None, "other status cells: %r" % statuses)
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--flow", mine, "--start-row", "2", "--resume"]),
                          timeout=120)
    check(code == 0 and "done: 2 published, 0 failed, 1 skipped" in out,
          "the resumed batch: %d\n%s" % (code, out))
    cities = [post["subarea"] or post["area"] for post in site.entries("post")]
    check(len(cities) == 3 and len(set(cities)) == 3, "posted: %r" % cities)


def case_today_plain(quillmoor, site, work):
    """The pages a posting ends on in another markup: the limit still told in the site's words,
    and the posting's own address recorded."""
    rows = [["Texas > Austin", "ann@example.com", "78701", "good", "Red sofa", None],
            ["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table", None]]
    path, code, out = run_today(quillmoor, site, work, rows)
    check(code == 3, "quillmoor exited %d, not 3" % code)
    posts = site.entries("post")
    check(len(posts) == 1 and "/d/" in posts[0]["address"], "posts: %r" % posts)
    statuses = status_cells(path)
    check(statuses[0].startswith("published ") and statuses[0].endswith(posts[0]["address"]),
          "status of the published row: %r" % statuses[0])
    check("its own address was recorded" not in out, "the posting's link was not found")
    check(statuses[1].startswith("failed: posting limit: the site takes no more postings for now: ")
          and "you are posting too rapidly" in statuses[1], "status of the limited row: %r" % statuses[1])


KEEP_HEADINGS = TODAY_HEADINGS + ["Price", "Delete"]


def set_cells(path, cells):
    """{(row, column): value} written into the workbook as a user's edit would."""
    import openpyxl
    book = openpyxl.load_workbook(path)
    for (row, column), value in cells.items():
        book.active.cell(row, column, value)
    book.save(path)


def run_task(quillmoor, site, work, path, task, flow="today", extra=()):
    process = run_program(quillmoor, site, work, path,
                          extra=["--flow", flow, "--start-row", "2", task, *extra])
    return finish(process, timeout=180)[:2]


def case_keep_alive(quillmoor, site, work):
    """Three postings renewed, one updated and one deleted from the workbook, each exactly once;
    a renewal the site refuses fails with its words; a rehearsal changes nothing."""
    write_pictures(work)
    rows = [["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table",
             "shots/back.gif", None, "40"],
            ["Ontario > Ottawa", "dee@example.com", "K1A 0B1", "fair", "Lamp", None, None, "15"],
            ["Texas > Austin", "ann@example.com", "78701", "like new", "Red sofa", None, None,
             "120"]]
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows, headings=KEEP_HEADINGS)
    code, out = finish(run_program(quillmoor, site, work, path,
                                   extra=["--flow", "today", "--start-row", "2"]), timeout=180)[:2]
    check(code == 0 and "done: 3 published" in out, "posting: %d\n%s" % (code, out))
    posts = site.entries("post")
    ids = [post["address"].rsplit("/", 1)[-1].removesuffix(".html") for post in posts]
    check(len(ids) == 3, "posts: %r" % posts)

    code, out = run_task(quillmoor, site, work, path, "--renew-due")
    check(code == 0 and "done: 0 renewed, 0 failed, 3 not due" in out, "early renewal: %s" % out)
    # Due by the flow, not by the site: the site's words fail each row.
    now = write_flow(work, today_flow_text().replace("renew after: 48 hours",
                                                     "renew after: 0 hours"))
    code, out = run_task(quillmoor, site, work, path, "--renew-due", flow=now)
    statuses = status_cells(path)
    check(code == 3 and "done: 0 renewed, 3 failed" in out, "refused renewal: %d\n%s" % (code, out))
    check(all(s.startswith("failed: renewal not offered yet: ") and
              "This posting can be renewed after " in s for s in statuses), "%r" % statuses)
    check(site.entries("renew") == [], "the site renewed: %r" % site.entries("renew"))

    # The site restarted with its postings, renewals allowed at once.
    site.restart("--flow", "today", "--state", os.path.join(work, "state.json"),
                 "--renew-after", "0")
    code, out = run_task(quillmoor, site, work, path, "--renew-due", flow=now, extra=["--rehearse"])
    check(code == 0 and site.entries("renew") == [], "a rehearsal renewed: %d\n%s" % (code, out))
    code, out = run_task(quillmoor, site, work, path, "--renew-due", flow=now)
    check(code == 0 and "done: 3 renewed, 0 failed, 0 not due" in out, "renewal: %s" % out)
    check(sorted(e["id"] for e in site.entries("renew")) == sorted(ids),
          "renewed: %r" % site.entries("renew"))
    check(all(s.startswith("renewed ") for s in status_cells(path)), "%r" % status_cells(path))

    # A lower price in one row: exactly its posting is edited, at the same address.
    set_cells(path, {(2, 8): "35"})
    code, out = run_task(quillmoor, site, work, path, "--update-changed")
    check(code == 0 and "done: 1 updated, 0 failed, 2 unchanged" in out, "update: %s" % out)
    updates = site.entries("update")
    check([(u["id"], u["fields"].get("price"), [p["name"] for p in u["pictures"]])
           for u in updates] == [(ids[0], "35", ["back.gif"])], "updates: %r" % updates)
    status = status_cells(path)[0]
    check(status.startswith("updated ") and status.endswith(posts[0]["address"]), status)

    # The same row marked: a rehearsal stops before the confirmation; the batch deletes it.
    set_cells(path, {(2, 9): "yes"})
    code, out = run_task(quillmoor, site, work, path, "--delete-marked", extra=["--rehearse"])
    check(code == 0 and site.entries("delete") == [], "a rehearsal deleted: %d\n%s" % (code, out))
    code, out = run_task(quillmoor, site, work, path, "--delete-marked")
    check(code == 0 and "done: 1 deleted, 0 failed, 2 not marked" in out, "delete: %s" % out)
    check([e["id"] for e in site.entries("delete")] == [ids[0]], "%r" % site.entries("delete"))
    status = status_cells(path)[0]
    check(status.startswith("deleted ") and status.endswith(posts[0]["address"]), status)
    with urllib.request.urlopen(site.url.rstrip("/") + "/d/%s.html" % ids[0]) as page:
        check("deleted by its author" in page.read().decode(), "the ad's page is still up")

    # Nothing is left to do.
    code, out = run_task(quillmoor, site, work, path, "--update-changed")
    check(code == 0 and "done: 0 updated, 0 failed, 2 unchanged, 1 deleted before" in out, out)
    code, out = run_task(quillmoor, site, work, path, "--delete-marked")
    check(code == 0 and "done: 0 deleted, 0 failed, 2 not marked, 1 deleted before" in out, out)
    check(len(site.entries("update")) == 1 and len(site.entries("delete")) == 1,
          "a second run changed the postings")
    lines = record_lines(path)
    life = [l["outcome"] for l in lines if l["row"] == 2]
    print("row 2's record:\n" + "\n".join(json.dumps(l) for l in lines if l["row"] == 2))
    check(life == ["published", "failed", "renewed", "updated", "deleted"], "%r" % life)


def case_task_classic(quillmoor, site, work):
    """The site of long ago knows no manage page: a task says so and exits 2."""
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, [["Texas > Austin", "ann@example.com"]], headings=["City", "E-mail"])
    process = run_program(quillmoor, site, work, path, extra=["--start-row", "2", "--renew-due"])
    code, out, err = finish(process, timeout=120)
    check(code == 2 and 'the flow "classic" has no "renew" pages: nothing is done' in out + err,
          "%d\n%s%s" % (code, out, err))


def free_port():
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def record_program(binary, site, work, workbook, flow_file, display, port, ad=None):
    """quillmoor recording a flow while the test, as the user, posts the start row."""
    ad_path = os.path.join(work, "ad.json")
    with open(ad_path, "w", encoding="utf-8") as ad_file:
        json.dump(ad or AD, ad_file)
    env = program_environment(display)
    env["QTWEBENGINE_REMOTE_DEBUGGING"] = str(port)
    told = os.path.join(work, "recording.err")
    program = subprocess.Popen(
        [binary, "--no-splash", "--home-page", site.url, "--ad", ad_path, "--workbook", workbook,
         "--sheet", "1", "--start-row", "2", "--city-column", "1", "--email-column", "2",
         "--flow", "classic", "--record-flow", flow_file, "--start"],
        env=env, stdout=subprocess.PIPE, stderr=open(told, "w"), text=True)
    # The user begins once the program says it records.
    wait_for(lambda: program.poll() is not None or "quillmoor: recording row" in open(told).read(),
             120, "the recording to begin")
    check(program.poll() is None, "quillmoor ended before it recorded:\n" + open(told).read())
    return program, told


def end_recording(program, told):
    """The user closes the window (here: the signal that does so)."""
    program.send_signal(signal.SIGTERM)
    code, out, _ = finish(program, timeout=60)
    with open(told, encoding="utf-8") as err:
        return code, out, err.read()


TEXAS_CITIES = ["Austin", "Dallas", "Houston", "San Antonio", "El Paso"]
RECORDED_HEADINGS = ["City", "E-mail", "Postal Code", "Condition", "Title", "Price", "Location",
                     "Pictures", "Status"]


def post_today_by_hand(user, row, work):
    """A user's posting of one row on today's pages, mouse and keyboard only."""
    region, city = row[0].split(" > ")
    # The home page the recording opened, once it has come.
    time.sleep(1)
    user.wait_for_page("/")
    user.click("a[href$='/post']")
    user.wait_for_page("s=copyfromanother")
    user.click("button[name=brand_new_post]")
    user.wait_for_page("s=area")
    user.choose("select[name=n]", region)
    user.click("button[value=continue]")
    user.wait_for_page("s=subarea")
    user.click("ul.subareas input[value='%d']" % (TEXAS_CITIES.index(city) + 1))
    user.click("button[value=continue]")
    user.wait_for_page("s=type")
    user.click("input[value=fso]")
    user.click("button[value=continue]")
    user.wait_for_page("s=cat")
    user.click("#cat113")
    user.click("button[value=continue]")
    user.wait_for_page("s=edit")
    for name, value in (("PostingTitle", row[4]), ("price", row[5]), ("geographic_area", row[6]),
                        ("postal", row[2]), ("FromEMail", row[1])):
        user.type_into("input[name=%s]" % name, value)
    user.type_into("textarea[name=PostingBody]", AD["body"])
    user.choose("select[name=condition]", row[3])
    user.click("button[value=continue]")
    user.wait_for_page("s=geoverify")
    user.click("button[value=continue]")
    user.wait_for_page("s=editimage")
    pictures = [os.path.join(work, p.strip()) for p in row[7].split(";")]
    user.choose_files("#images", pictures)
    user.wait_for("document.getElementById('imageCount').textContent.includes('has %d images')"
                  % len(pictures), what="the pictures sent")
    user.click("#doneWithImages")
    user.wait_for_page("s=preview")
    user.click("button[value=publish]")
    user.wait_for_page("s=posted")


def record_by_hand(quillmoor, site, work, rows, headings, name, post_by_hand, parts):
    """The user posts rows[0] by hand while the program records the flow: the
    workbook and the flow file, the flow holding each of parts, the row published."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from pane_user import PaneUser
    write_pictures(work)
    path = os.path.join(work, "ads.xlsx")
    write_per_row_xlsx(path, rows, headings=headings)
    flow_file = os.path.join(work, name)
    port = free_port()
    with Display() as display:
        program, told = record_program(quillmoor, site, work, path, flow_file, display, port)
        try:
            user = PaneUser(port)
            post_by_hand(user, rows[0], work)
            user.close()
        finally:
            code, out, err = end_recording(program, told)
    check(os.path.exists(flow_file), "no flow was written:\n" + err)
    with open(flow_file, encoding="utf-8") as recorded:
        flow = recorded.read()
    sys.stdout.write(flow)
    for part in parts:
        check(part in flow, "the recorded flow has no " + part)
    posts = site.entries("post")
    check(len(posts) == 1, "the posting by hand was not published")
    statuses = status_cells(path, headings.index("Status") + 1)
    check(statuses[0] and statuses[0].startswith("published ")
          and statuses[0].endswith(posts[0]["address"]), "the recorded row's status: %r" % statuses[0])
    return path, flow_file


def rehearse_then_post(quillmoor, site, work, path, flow_file):
    """The rows, from the recorded one on (the headings row above it names the
    placeholders): rehearsed (nothing published), then posted; the site's posts."""
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--flow", flow_file, "--start-row", "2",
                                             "--rehearse", "--step-timeout", "10"]), timeout=180)
    check(code == 0 and "done: 3 rehearsed, 0 failed" in out, "the rehearsal: %d\n%s" % (code, out))
    check(len(site.entries("post")) == 1, "the rehearsal published")
    code, out, _ = finish(run_program(quillmoor, site, work, path,
                                      extra=["--flow", flow_file, "--start-row", "2", "--resume",
                                             "--step-timeout", "10"]), timeout=180)
    check(code == 0 and "done: 2 published, 0 failed, 1 skipped" in out,
          "the batch: %d\n%s" % (code, out))
    posts = site.entries("post")
    check(len(posts) == 3, "posts: %d" % len(posts))
    return posts


def picture_names(cell):
    """The file names a Pictures cell gives, in its order."""
    return [p.strip().split("/")[-1] for p in (cell or "").split(";") if p.strip()]


def check_pictures_sent(post, names, title):
    """The pictures named, sent whole and in that order."""
    sent = [(p["name"], p["sha256"]) for p in post["pictures"]]
    check(sent == [(n, hashlib.sha256(PICTURES[n]).hexdigest()) for n in names],
          "pictures of %r: %r" % (title, sent))


def case_record_today(quillmoor, site, work):
    """Recorded on today's pages: the flow then rehearses and posts the next rows."""
    rows = [
        ["Texas > Austin", "ann@example.com", "78701", "like new", "Red sofa", "80", "Hyde Park",
         "shots/front.jpg; shots/side.png"],
        ["Ontario > Toronto", "bob@example.com", "M5V 2T6", "good", "Oak table", "120",
         "Queen West", "shots/back.gif"],
        ["California > San Diego", "cy@example.com", "92101", "new", "Lamp", "15", "Gaslamp",
         None],
    ]
    path, flow_file = record_by_hand(
        quillmoor, site, work, rows, RECORDED_HEADINGS, "recorded.yaml", post_today_by_hand,
        ("{Region}", "{City}", "{Title}", "{Price}", "{Location}", "{Postal Code}", "{Text}",
         "{E-mail}", "{Condition}", "upload pictures", "publishes: true", "outcome: published"))
    posts = rehearse_then_post(quillmoor, site, work, path, flow_file)
    for post, row in zip(posts, rows):
        region, city = row[0].split(" > ")
        fields = post["fields"]
        got = (post["area"], fields.get("PostingTitle"), fields.get("price"),
               fields.get("geographic_area"), fields.get("postal"), fields.get("FromEMail"),
               fields.get("PostingBody", "").replace("\r\n", "\n"))
        want = (region, row[4], row[5], row[6], row[2], row[1], AD["body"])
        check(got == want, "posted %r, not %r" % (got, want))
        check_pictures_sent(post, picture_names(row[7]), row[4])


OTHER_HEADINGS = ["City", "E-mail", "Title", "Price", "ZIP", "Pictures", "Status"]


def post_other_by_hand(user, row, work):
    """A user's posting of one row on the other site's pages: he forgets the zip code once."""
    region, city = row[0].split(" > ")
    time.sleep(1)
    user.wait_for_page("/")
    user.click("a[href$='/place']")
    user.wait_for_page("/where")
    user.choose("#region", region)
    user.wait_for("document.querySelectorAll('#town option').length > 1", what="the towns")
    user.choose("#town", city)
    user.click("input[type=submit][value=Next]")
    user.wait_for_page("/kind")
    user.click("label[for=kind-14]")
    user.click("input[type=submit][value=Next]")
    user.wait_for_page("/details")
    for name, value in (("headline", row[2]), ("amount", row[3]), ("reply_to", row[1])):
        user.type_into("input[name=%s]" % name, value)
    user.type_into("textarea[name=description]", AD["body"])
    user.click("#negotiable")
    user.click("input[type=submit][value=Continue]")
    user.wait_for("document.querySelector('div.errors') !== null", what="the site's errors")
    user.type_into("input[name=zip]", row[4])
    user.click("input[type=submit][value=Continue]")
    user.wait_for_page("/photos")
    for count, picture in enumerate([p.strip() for p in row[5].split(";")], start=1):
        user.choose_files("input[name=photo]", [os.path.join(work, picture)])
        user.click("input[type=submit][value='Upload photo']")
        user.wait_for("document.querySelectorAll('ul.photos li').length === %d" % count,
                      what="photo %d on the page" % count)
        time.sleep(0.3)
    user.click("a[href$='/review']")
    user.wait_for_page("/review")
    user.click("input[name=publish]")
    user.wait_for_page("/done")


def case_record_other(quillmoor, site, work):
    """Recorded on a site no shipped flow knows: submits by caption, a second list its script
    fills, labels beside radios, a refused form corrected, one photo a visit, a link on."""
    rows = [
        ["Texas > Austin", "ann@example.com", "Walnut desk", "140", "78701",
         "shots/front.jpg; shots/side.png"],
        ["Ontario > Toronto", "bob@example.com", "Oak chair", "35", "M5V 2T6", "shots/back.gif"],
        ["California > San Diego", "cy@example.com", "Lamp", "15", "92101", None],
    ]
    path, flow_file = record_by_hand(
        quillmoor, site, work, rows, OTHER_HEADINGS, "other.yaml", post_other_by_hand,
        ("{Region}", "{City}", "{Title}", "{Price}", "{ZIP}", "{Text}", "{E-mail}",
         "{Sub Category}", "outcome: refused", "upload pictures: photo",
         "follow link: done with photos", "publishes: true", "outcome: published"))
    posts = rehearse_then_post(quillmoor, site, work, path, flow_file)
    for post, row in zip(posts, rows):
        region, city = row[0].split(" > ")
        fields = post["fields"]
        got = (post["region"], post["town"], post["kind"], fields.get("headline"),
               fields.get("amount"), fields.get("zip"), fields.get("reply_to"),
               fields.get("description", "").replace("\r\n", "\n"), fields.get("negotiable"))
        want = (region, city, "furniture", row[2], row[3], row[4], row[1], AD["body"], "yes")
        check(got == want, "posted %r, not %r" % (got, want))
        check_pictures_sent(post, picture_names(row[5]), row[2])


# Each case and the local site's options it runs against.
CASES = {
    "xls": (lambda q, s, w: case_workbook(q, s, w, "xls"), []),
    "xlsx": (lambda q, s, w: case_workbook(q, s, w, "xlsx"), []),
    "missing-workbook": (case_missing_workbook, []),
    "no-display": (case_no_display, []),
    "verification-word": (case_verification_word, ["--verification", "always"]),
    "verification-timeout": (case_verification_timeout, ["--verification", "always"]),
    "missing-city": (case_missing_city, ["--omit-link", "Austin"]),
    "stalled-page": (case_stalled_page, ["--stall", "/texas/austin"]),
    "alert-loop": (case_alert_loop, ["--alert-loop", "/texas/austin"]),
    "kill-resume": (case_kill_resume, []),
    "stopped-office": (case_stopped_office, []),
    "sigterm": (case_sigterm, []),
    "last-row": (case_last_row, []),
    "ampersand": (case_ampersand, []),
    "per-row-ads": (case_per_row_ads, []),
    "check": (case_check, []),
    "user-flow": (case_user_flow, []),
    "flow-check": (case_flow_check, []),
    "full-disk-xls": (lambda q, s, w: case_full_disk(q, s, w, "xls"), []),
    "full-disk-xlsx": (lambda q, s, w: case_full_disk(q, s, w, "xlsx"), []),
    "full-disk-ods": (lambda q, s, w: case_full_disk(q, s, w, "ods"), []),
    "headings-row": (case_headings_row, []),
    "kill-publishing": (case_kill_publishing, ["--hold-post", AUSTIN_PUBLISH]),
    "kill-loading": (case_kill_loading, []),
    "today": (case_today, ["--flow", "today", "--outside-area", "10001"]),
    "today-refused": (lambda q, s, w: case_today_outcome(q, s, w, "refused"),
                      ["--flow", "today", "--refuse-field", "postal"]),
    "today-limited": (lambda q, s, w: case_today_outcome(q, s, w, "limited"),
                      ["--flow", "today", "--post-limit", "1"]),
    "today-mail": (lambda q, s, w: case_today_outcome(q, s, w, "mail"),
                   ["--flow", "today", "--mail-confirm"]),
    "rehearse": (case_rehearse, ["--flow", "today"]),
    "retry-failed": (case_retry_failed, ["--omit-link", "Dallas", "--omit-link", "Houston"]),
    "flow-unmarked": (case_flow_unmarked, ["--flow", "today"]),
    "rehearse-unmarked": (case_rehearse_unmarked, ["--flow", "today"]),
    # Every session starts with "copy from another posting", as it does for a
    # user who has posted before: the recording meets it too.
    "record-today": (case_record_today, ["--flow", "today", "--returning"]),
    "record-other": (case_record_other, ["--flow", "other"]),
    "today-plain": (case_today_plain, ["--flow", "today", "--plain-outcomes", "--post-limit", "1"]),
    "keep-alive": (case_keep_alive, ["--flow", "today", "--state", "{work}/state.json"]),
    "task-classic": (case_task_classic, []),
}


def main():
    quillmoor, localsite, case = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="quillmoor-e2e-")
    # What the window remembers (its flow, its folders) stays in the case's
    # folder, not in the settings of whoever runs the tests.
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.environ[name] = os.path.join(work, "." + name.lower())
    run, site_options = CASES[case]
    site = None
    try:
        site = Site(localsite, work, *[o.replace("{work}", work) for o in site_options])
        run(quillmoor, site, work)
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        return 1
    finally:
        if site:
            site.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
