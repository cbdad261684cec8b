#!/usr/bin/python3
"""Reads a run's time trace (QUILLMOOR_TIME_TRACE) and prints where the time
went: start-up, the postings (the pages' loads, our steps, the action
batches, the store of each row) and shutdown, in ms and as shares of the run.
usage: breakdown.py TRACE"""
import sys


def read(path):
    marks = []
    with open(path, encoding="utf-8") as trace:
        for line in trace:
            at, _, event = line.rstrip("\n").partition(" ")
            marks.append((float(at), event))
    return marks


def first(marks, event, after=0.0):
    return next(at for at, name in marks if name == event and at >= after)


def spans(marks, begin, end, start, stop):
    """The summed time from each `begin` mark to the next `end` mark between start and stop."""
    total, opened = 0.0, None
    for at, name in marks:
        if at < start or at > stop:
            continue
        if name.startswith(begin) and opened is None:
            opened = at
        elif name.startswith(end) and opened is not None:
            total += at - opened
            opened = None
    return total


def main():
    marks = read(sys.argv[1])
    launch = first(marks, "launch")
    toolkit = first(marks, "toolkit up")
    window = first(marks, "window shown")
    home = first(marks, "page complete", window)
    office = first(marks, "office started")
    placed = first(marks, "placed")
    done = first(marks, "batch done")
    close = first(marks, "close", done)
    closed = first(marks, "workbook closed", close)
    gone = first(marks, "window gone", closed)
    stopped = first(marks, "office stopped", gone)
    ended = first(marks, "exit", stopped)
    rows = sum(1 for _, name in marks if name.startswith("posting row"))
    posting = done - placed
    loads = spans(marks, "load started", "page complete", placed, done)
    steps = spans(marks, "step begins", "step ends", placed, done)
    stores = spans(marks, "row ", "row ", placed, done)  # "row N ended" to "row N stored"
    actions = spans(marks, "actions sent", "actions answered", placed, done)
    pages = sum(1 for at, name in marks if name == "page complete" and placed <= at <= done)
    total = ended - launch
    table = [
        ("toolkit start", toolkit - launch),
        ("window and browser pane", window - toolkit),
        ("home page (beside the office's start)", home - window),
        ("office start, from launch", office - launch),
        ("waiting for the office and the workbook after the home page", placed - home),
        ("the postings, %d rows" % rows, posting),
        ("  pages loading (%d pages)" % pages, loads),
        ("  our steps (snapshot read, decision)", steps - stores),
        ("  action batches", actions),
        ("  each row's store", stores),
        ("closing save", closed - close),
        ("window and browser pane gone", gone - closed),
        ("office shutdown", stopped - gone),
        ("the rest of the exit", ended - stopped),
    ]
    print("%-62s %9s %7s" % ("where", "ms", "share"))
    for name, ms in table:
        print("%-62s %9.1f %6.1f%%" % (name, ms, 100 * ms / total))
    outside = total - posting
    print("%-62s %9.1f %6.1f%%" % ("outside the rows (start-up and shutdown)", outside,
                                    100 * outside / total))
    print("%-62s %9.1f" % ("the whole run", total))
    if rows:
        print("%-62s %9.1f" % ("per row", posting / rows))
        print("%-62s %9.1f" % ("per page, loading", loads / max(pages, 1)))


if __name__ == "__main__":
    main()
