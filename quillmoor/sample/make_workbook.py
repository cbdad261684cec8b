#!/usr/bin/python3
"""Writes a small sample workbook: one posting per row, "Region > City" in
column 1 and the e-mail address in column 2.  usage: make_workbook.py FILE.xls"""
import sys

import xlwt

ROWS = [
    ("Texas > Austin", "austin.seller@example.com"),
    ("Ontario > Toronto", "toronto.seller@example.com"),
    ("California > San Diego", "sandiego.seller@example.com"),
]

book = xlwt.Workbook()
sheet = book.add_sheet("Postings")
for row, (city, email) in enumerate(ROWS):
    sheet.write(row, 0, city)
    sheet.write(row, 1, email)
book.save(sys.argv[1])
