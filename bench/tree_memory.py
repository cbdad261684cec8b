"""The memory of a program's process tree, measured from outside.

sample ROOT JOURNAL FROM_ROW INTERVAL: while ROOT lives, once the journal
holds FROM_ROW posts, every INTERVAL seconds one JSON line: the posts so far
and the proportional set size (kB) of each part of the tree under ROOT, as
the kernel counts it and as it would be alone.
report SAMPLES: the median and peak of each part and of the tree, in MB.

The kernel's PSS shares a page among all processes that map it: an office or
a browser running beside the tree (a test suite, another user's batch) takes
a share of the libraries' pages and the tree looks smaller. "Alone" shares
each page only among the tree's own mappings of it (from the page frames in
/proc/PID/pagemap, which only root can read), which is the kernel's figure on
a machine where nothing else runs them.
"""
import array
import collections
import json
import os
import statistics
import sys
import time

PARTS = ("program", "watcher", "browser", "office", "launcher", "other")
TITLES = {"program": "the program", "watcher": "the office watcher",
          "browser": "the browser's helpers", "office": "the office (soffice.bin)",
          "launcher": "the office launcher (oosplash)", "other": "anything else"}
PROGRAM = "quillmoor"
PAGE = os.sysconf("SC_PAGE_SIZE")


def processes():
    """pid -> (ppid, comm) of every process now."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                text = stat.read()
        except OSError:
            continue
        # The name may hold spaces and parentheses: it ends at the last ')'.
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text[text.rindex(")") + 2:].split()[1])
        found[int(entry)] = (ppid, comm)
    return found


def pss(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0  # gone meanwhile, or a zombie


PFN = (1 << 55) - 1
PRESENT = 1 << 63


def frames(pid):
    """The page frames pid maps, one entry per mapping of a page."""
    ranges = []
    start = end = 0
    found = []
    try:
        with open("/proc/%d/smaps" % pid) as smaps:
            for line in smaps:
                first = line.split(None, 1)[0]
                if first.endswith(":"):
                    if first == "Rss:" and int(line.split()[1]) > 0:
                        ranges.append((start, end))
                else:
                    low, high = first.split("-")
                    start, end = int(low, 16), int(high, 16)
        with open("/proc/%d/pagemap" % pid, "rb") as pagemap:
            for low, high in ranges:
                pagemap.seek(low // PAGE * 8)
                entries = array.array("Q")
                entries.frombytes(pagemap.read((high - low) // PAGE * 8))
                found.extend(e & PFN for e in entries if e & PRESENT)
    except (OSError, ValueError):
        return []
    return found


def alone(pids):
    """kB of each of pids, each page shared among the mappings of pids only;
    nothing when the frames cannot be read (not root: they read as 0)."""
    mapped = {pid: frames(pid) for pid in pids}
    mappings = collections.Counter()
    for found in mapped.values():
        mappings.update(found)
    if mappings and set(mappings) == {0}:
        return None
    return {pid: sum(PAGE / 1024 / mappings[f] for f in found) for pid, found in mapped.items()}


def part_of(pid, table):
    ppid, comm = table[pid]
    if comm == PROGRAM:
        return "watcher" if table.get(ppid, (0, ""))[1] == PROGRAM else "program"
    if comm.startswith("QtWebEngine"):
        return "browser"
    if comm == "soffice.bin":
        return "office"
    if comm in ("oosplash", "soffice"):  # the launcher, and its script before exec
        return "launcher"
    return "other"


def sample(root, journal, from_row, interval):
    seen = 0
    offset = 0
    while os.path.exists("/proc/%d" % root):
        started = time.monotonic()
        try:
            with open(journal, "rb") as posts:
                posts.seek(offset)
                chunk = posts.read()
            whole = chunk[:chunk.rfind(b"\n") + 1]  # a line still being written waits
            offset += len(whole)
            seen += whole.count(b'"event":"post"')
        except OSError:
            pass
        if seen >= from_row:
            table = processes()
            children = {}
            for pid, (ppid, _) in table.items():
                children.setdefault(ppid, []).append(pid)
            parts = dict.fromkeys(PARTS, 0)
            names = {}
            inside = set()
            ours = {}
            stack = [(root, False)]
            while stack:
                pid, under = stack.pop()
                inside.add(pid)
                here = under or table.get(pid, (0, ""))[1] == PROGRAM
                if here and pid in table:
                    part = part_of(pid, table)
                    ours[pid] = part
                    parts[part] += pss(pid)
                    names.setdefault(part, set()).add(table[pid][1])
                stack.extend((child, here) for child in children.get(pid, ()))
            by_itself = alone(list(ours))
            alone_parts = None
            if by_itself is not None:
                alone_parts = dict.fromkeys(PARTS, 0)
                for pid, kb in by_itself.items():
                    alone_parts[ours[pid]] += round(kb)
            # Pages shared with the same programs outside the tree lower its PSS.
            foreign = sum(1 for pid, (_, comm) in table.items() if pid not in inside and
                          (comm == "soffice.bin" or comm.startswith("QtWebEngine")))
            if ours:
                print(json.dumps({"posted": seen, "kB": parts, "alone": alone_parts,
                                  "foreign": foreign, "other": sorted(names.get("other", ()))}),
                      flush=True)
        time.sleep(max(0.0, interval - (time.monotonic() - started)))


def report(path):
    samples = [json.loads(line) for line in open(path) if line.strip()]
    if not samples:
        sys.exit("bench: no samples (the batch ended before its 10th row?)")
    if not any(s["kB"]["office"] for s in samples):
        sys.exit("bench: no office in the process tree: another one served the run")
    print("%d samples, rows %d to %d" % (len(samples), samples[0]["posted"], samples[-1]["posted"]))
    counted = all(s["alone"] for s in samples)
    print("%-32s %18s" % ("MB", "PSS median  peak") +
          ("   alone median  peak" if counted else ""))

    def line(title, figures):
        text = "%-32s %18s" % (title, "%4.0f  %4.0f" % (statistics.median(figures[0]) / 1024,
                                                        max(figures[0]) / 1024))
        if counted:
            text += "   %18s" % ("%4.0f  %4.0f" % (statistics.median(figures[1]) / 1024,
                                                    max(figures[1]) / 1024))
        print(text)

    for part in PARTS:
        figures = ([s["kB"][part] for s in samples],
                   [s["alone"][part] for s in samples] if counted else [])
        if part == "other" and not any(figures[0]):
            continue
        line(TITLES[part], figures)
    line("the process tree", ([sum(s["kB"].values()) for s in samples],
                              [sum(s["alone"].values()) for s in samples] if counted else []))
    others = sorted({name for s in samples for name in s["other"]})
    if others:
        print("  anything else: " + ", ".join(others))
    foreign = max(s["foreign"] for s in samples)
    if foreign:
        print("  up to %d office or browser processes ran beside the tree: its PSS is lower "
              "than alone" % foreign)


if __name__ == "__main__":
    if sys.argv[1] == "sample":
        sample(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    elif sys.argv[1] == "report":
        report(sys.argv[2])
    else:
        sys.exit(__doc__)
