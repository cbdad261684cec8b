#!/usr/bin/python3
"""Writes a small sample workbook and its pictures: a headings row, then one
posting per row with "Region > City" in column A, the e-mail address in B and
the row's own title, price and pictures in C to E; F receives each row's
outcome; G holds the postal code the pages of today ask for.
usage: make_workbook.py FILE.xls"""
import os
import struct
import sys
import zlib

import xlwt

HEADINGS = ("City", "E-mail", "Title", "Price", "Pictures", "Status", "Postal Code")
ROWS = [
    ("Texas > Austin", "austin.seller@example.com", "Oak table in {City}", "250", "table.png", "",
     "78701"),
    ("Ontario > Toronto", "toronto.seller@example.com", "", "180", "", "", "M5V 2T6"),
    ("California > San Diego", "sandiego.seller@example.com", "Table and chairs, {Region}", "",
     "table.png; chairs.png", "", "92101"),
]


def png(width, height, rgb):
    """A plain one-colour PNG."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


path = sys.argv[1]
folder = os.path.dirname(os.path.abspath(path))
for name, colour in (("table.png", (139, 90, 43)), ("chairs.png", (200, 160, 100))):
    with open(os.path.join(folder, name), "wb") as picture:
        picture.write(png(64, 48, colour))

book = xlwt.Workbook()
sheet = book.add_sheet("Postings")
for column, heading in enumerate(HEADINGS):
    sheet.write(0, column, heading)
for row, cells in enumerate(ROWS, start=1):
    for column, value in enumerate(cells):
        if value:
            sheet.write(row, column, value)
book.save(path)
