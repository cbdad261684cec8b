"""Writes the small test workbooks and reads cells and fonts back from saved ones.

Runs under Debian's /usr/bin/python3 (python3-xlwt, python3-openpyxl, python3-xlrd).

  workbook_fixtures.py make DIR    writes the fixtures into DIR
  workbook_fixtures.py zips DIR    writes small zip archives, intact and damaged
  workbook_fixtures.py dump FILE   one line per cell: row, column, bold, colour, value
"""

import datetime
import json
import os
import random
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

# Row, column (1-based), value, number format. Formulas start with "=".
CELLS = [
    (1, 1, "Texas > Austin", None),
    (1, 2, "austin@example.com", None),
    (1, 3, 42, None),
    (1, 4, 1234.5, "#,##0.00"),
    (1, 5, "=D1*2", "#,##0.00"),
    (1, 6, "=1/0", None),
    (2, 1, "California > San Diego", None),
    (2, 2, "sd@example.com", None),
    (2, 3, datetime.date(2024, 3, 5), "YYYY-MM-DD"),
    (2, 4, 0.125, "0.0%"),
    (2, 5, "=C1+7", None),
    (3, 1, "Z\u00fcrich > K\u00fcsnacht", None),
    (3, 3, -3.5, None),
]
SECOND_SHEET = [(1, 1, "second sheet", None)]
LARGE_ROWS = 20000


def write_xls(path):
    import xlwt

    book = xlwt.Workbook()
    for name, cells in (("Postings", CELLS), ("Other", SECOND_SHEET)):
        sheet = book.add_sheet(name)
        for row, column, value, number_format in cells:
            style = xlwt.easyxf(num_format_str=number_format or "General")
            if isinstance(value, str) and value.startswith("="):
                value = xlwt.Formula(value[1:])
            sheet.write(row - 1, column - 1, value, style)
    book.save(path)


def write_large_xls(path):
    """The common cells, then enough rows that the office takes a while to write the file."""
    import xlwt

    book = xlwt.Workbook()
    sheet = book.add_sheet("Postings")
    for row, column, value, _ in CELLS:
        if not (isinstance(value, str) and value.startswith("=")):
            sheet.write(row - 1, column - 1, value)
    for row in range(3, LARGE_ROWS):
        sheet.write(row, 0, "Region %d > City %d" % (row % 50, row))
        sheet.write(row, 1, "seller%d@example.com" % row)
        sheet.write(row, 2, row * 1.5)
    book.save(path)


def write_xlsx(path):
    import openpyxl

    book = openpyxl.Workbook()
    for index, (name, cells) in enumerate((("Postings", CELLS), ("Other", SECOND_SHEET))):
        sheet = book.active if index == 0 else book.create_sheet()
        sheet.title = name
        for row, column, value, number_format in cells:
            cell = sheet.cell(row=row, column=column, value=value)
            if number_format:
                cell.number_format = number_format.replace("YYYY-MM-DD", "yyyy-mm-dd")
    book.save(path)


def write_protected_xlsx(source, path):
    """The first sheet protected; only the cell at row 1, column 2 stays unlocked."""
    import openpyxl
    from openpyxl.styles import Protection

    book = openpyxl.load_workbook(source)
    sheet = book.worksheets[0]
    sheet.protection.sheet = True
    sheet.cell(row=1, column=2).protection = Protection(locked=False)
    book.save(path)


ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:automatic-styles>
 <number:number-style style:name="N4"><number:number number:decimal-places="2"
  number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
 </number:number-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N4"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Postings">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Texas &gt; Austin</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>austin@example.com</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>
 <table:table-cell table:style-name="ce1" office:value-type="float" office:value="1234.5"><text:p>1,234.50</text:p></table:table-cell>
 <table:table-cell table:style-name="ce1" table:formula="of:=[.D1]*2" office:value-type="float" office:value="2469"><text:p>2,469.00</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>California &gt; San Diego</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>sd@example.com</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Z\u00fcrich &gt; K\u00fcsnacht</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="Other"><table:table-row>
 <table:table-cell office:value-type="string"><text:p>second sheet</text:p></table:table-cell>
</table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>
"""

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="{0}"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""


def write_odf(path, media_type, content):
    with zipfile.ZipFile(path, "w") as archive:
        # The media type goes first and uncompressed, as ODF requires.
        archive.writestr(zipfile.ZipInfo("mimetype"), media_type)
        archive.writestr("META-INF/manifest.xml", MANIFEST.format(media_type),
                         zipfile.ZIP_DEFLATED)
        archive.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


TEXT_DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">
<office:body><office:text><text:p>A letter, not a workbook.</text:p></office:text></office:body>
</office:document-content>
"""


# A few hundred bytes the office takes long to load: one text repeated over
# sixty million cells, as in the slow-to-load files of public corpora.
SLOW_ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="Slow">
<table:table-row table:number-rows-repeated="300000">
 <table:table-cell table:number-columns-repeated="200" office:value-type="string"><text:p>slow</text:p></table:table-cell>
</table:table-row>
</table:table>
</office:spreadsheet></office:body>
</office:document-content>
"""


def make(directory):
    os.makedirs(directory, exist_ok=True)
    write_xls(os.path.join(directory, "book.xls"))
    write_large_xls(os.path.join(directory, "large.xls"))
    write_xlsx(os.path.join(directory, "book.xlsx"))
    write_protected_xlsx(os.path.join(directory, "book.xlsx"),
                         os.path.join(directory, "protected.xlsx"))
    write_odf(os.path.join(directory, "book.ods"),
              "application/vnd.oasis.opendocument.spreadsheet", ODS_CONTENT)
    write_odf(os.path.join(directory, "slow.ods"),
              "application/vnd.oasis.opendocument.spreadsheet", SLOW_ODS_CONTENT)
    write_odf(os.path.join(directory, "letter.odt"),
              "application/vnd.oasis.opendocument.text", TEXT_DOCUMENT)
    text = "city,mail\nTexas > Austin,austin@example.com\n"
    for name in ("text.xls", "text.xlsx", "table.csv"):
        with open(os.path.join(directory, name), "w") as out:
            out.write(text)
    noise = random.Random(7).randbytes(4096)
    for name in ("noise.xls", "noise.xlsx", "noise.ods"):
        with open(os.path.join(directory, name), "wb") as out:
            out.write(noise)
    open(os.path.join(directory, "empty.xls"), "wb").close()
    # Damage the office would not notice on its own: it loads these empty or in part.
    book = os.path.join(directory, "book.xlsx")
    data = open(book, "rb").read()
    open(os.path.join(directory, "cut.xlsx"), "wb").write(data[: len(data) // 2])
    damage(book, os.path.join(directory, "badsheet.xlsx"), "xl/worksheets/sheet1.xml", 10, 50)
    rewrite_zip(os.path.join(directory, "book.ods"), os.path.join(directory, "badxml.ods"),
                lambda name, data: data[: len(data) // 2] if name == "content.xml" else data)
    rewrite_zip(book, os.path.join(directory, "badxml.xlsx"),
                lambda name, data: data[: len(data) // 2]
                if name == "xl/worksheets/sheet1.xml" else data)


def rewrite_zip(source, target, change):
    """Copies a zip archive, passing each member's bytes through change(name, data)."""
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w") as new:
        for info in old.infolist():
            new.writestr(info, change(info.filename, old.read(info)))


def member_data_offset(path, name):
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(name)
    with open(path, "rb") as raw:
        raw.seek(info.header_offset + 26)
        name_length = int.from_bytes(raw.read(2), "little")
        extra_length = int.from_bytes(raw.read(2), "little")
    return info.header_offset + 30 + name_length + extra_length


def damage(path, target, name, offset, count):
    """Inverts `count` bytes of member `name`'s stored data, from `offset` on."""
    data = bytearray(open(path, "rb").read())
    start = member_data_offset(path, name) + offset
    for index in range(start, start + count):
        data[index] ^= 0xFF
    open(target, "wb").write(data)


def zips(directory):
    os.makedirs(directory, exist_ok=True)
    intact = os.path.join(directory, "intact.zip")
    text = "<sheet>\n" + ("<row>" + "cell " * 400 + "</row>\n") * 20 + "</sheet>\n"
    with zipfile.ZipFile(intact, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"), "application/test")
        archive.writestr("content.xml", text, zipfile.ZIP_DEFLATED)
        archive.writestr("empty.xml", "", zipfile.ZIP_DEFLATED)
    data = open(intact, "rb").read()
    damage(intact, os.path.join(directory, "stored-flipped.zip"), "mimetype", 2, 1)
    damage(intact, os.path.join(directory, "deflated-flipped.zip"), "content.xml", 5, 20)
    open(os.path.join(directory, "cut.zip"), "wb").write(data[: len(data) // 2])
    open(os.path.join(directory, "no-directory.zip"), "wb").write(
        data[: data.rfind(b"PK\x01\x02")])
    # Same stream, a checksum that does not match it.
    info_offset = data.rfind(b"PK\x01\x02")
    wrong = bytearray(data)
    wrong[info_offset + 16] ^= 0x01
    open(os.path.join(directory, "wrong-crc.zip"), "wb").write(wrong)
    with open(os.path.join(directory, "not-a-zip.xls"), "wb") as out:
        out.write(b"\xd0\xcf\x11\xe0" + bytes(508))
    # Intact as an archive, but a sheet's XML breaks off; a picture is not XML.
    with zipfile.ZipFile(os.path.join(directory, "broken-xml.zip"), "w") as archive:
        archive.writestr("xl/media/image1.png", "\x89PNG not xml", zipfile.ZIP_DEFLATED)
        archive.writestr("xl/worksheets/sheet1.xml", text[: len(text) // 2], zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(directory, "broken-rels.zip"), "w") as archive:
        archive.writestr("_rels/.rels", "<Relationships><Relationship></Relationships>")
    # A data descriptor after the member (sizes only in the directory), as streaming writers do.
    with zipfile.ZipFile(os.path.join(directory, "streamed.zip"), "w") as archive:
        with archive.open("content.xml", "w") as member:
            member.write(text.encode())
    protected_archives(directory)


def package_manifest(encrypted, prefix="manifest"):
    """An ODF manifest; the parts in `encrypted` carry encryption data, as saving with a
    password writes them."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<{0}:manifest xmlns:{0}="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">',
             ' <{0}:file-entry {0}:full-path="/"'
             ' {0}:media-type="application/vnd.oasis.opendocument.spreadsheet"/>']
    for part in ("content.xml", "styles.xml", "meta.xml"):
        if part not in encrypted:
            lines.append(' <{0}:file-entry {0}:full-path="%s" {0}:media-type="text/xml"/>' % part)
            continue
        lines += [' <{0}:file-entry {0}:full-path="%s" {0}:media-type="text/xml">' % part,
                  '  <{0}:encryption-data {0}:checksum-type="SHA1/1K" {0}:checksum="AAAA">',
                  '   <{0}:algorithm {0}:algorithm-name="Blowfish CFB"'
                  ' {0}:initialisation-vector="AAAA"/>',
                  '   <{0}:key-derivation {0}:key-derivation-name="PBKDF2"'
                  ' {0}:iteration-count="1024" {0}:salt="AAAA"/>',
                  '  </{0}:encryption-data>',
                  ' </{0}:file-entry>']
    lines.append('</{0}:manifest>')
    return "\n".join(lines).format(prefix) + "\n"


def write_package(path, encrypted, prefix="manifest"):
    """An .ods whose parts in `encrypted` hold noise, stored, as encryption leaves them; the
    manifest goes last, where the office writes it."""
    noise = random.Random(11)
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"),
                         "application/vnd.oasis.opendocument.spreadsheet")
        for part, xml in (("content.xml", ODS_CONTENT), ("styles.xml", "<styles/>"),
                          ("meta.xml", "<meta/>")):
            if part in encrypted:
                archive.writestr(part, noise.randbytes(700), zipfile.ZIP_STORED)
            else:
                archive.writestr(part, xml, zipfile.ZIP_DEFLATED)
        archive.writestr("META-INF/manifest.xml", package_manifest(encrypted, prefix),
                         zipfile.ZIP_DEFLATED)


FREE_SECTOR, END_OF_CHAIN, TABLE_SECTOR, NO_ENTRY = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def compound_entry(name, kind, right=NO_ENTRY, child=NO_ENTRY):
    """One 128-byte directory entry of a compound document, holding no data."""
    encoded = name.encode("utf-16-le") + b"\0\0" if name else b""
    return (encoded.ljust(64, b"\0") + len(encoded).to_bytes(2, "little") + bytes([kind, 1]) +
            NO_ENTRY.to_bytes(4, "little") + right.to_bytes(4, "little") +
            child.to_bytes(4, "little") + bytes(16 + 4 + 16) +
            END_OF_CHAIN.to_bytes(4, "little") + bytes(8))


def write_compound(path, streams, directory_sectors, loops=False):
    """A compound document with 512-byte sectors: the allocation table in sector 0, the
    directory (a root and `streams`) in `directory_sectors` in that order, the sectors
    between them filler; with `loops` the directory's chain leads back to its start."""
    entries = [compound_entry("Root Entry", 5, child=1 if streams else NO_ENTRY)]
    for index, name in enumerate(streams):
        last = index == len(streams) - 1
        entries.append(compound_entry(name, 2, right=NO_ENTRY if last else index + 2))
    entries += [compound_entry("", 0)] * (4 * len(directory_sectors) - len(entries))
    count = max(directory_sectors) + 1
    table = [FREE_SECTOR] * 128
    table[0] = TABLE_SECTOR
    for here, after in zip(directory_sectors, directory_sectors[1:]):
        table[here] = after
    table[directory_sectors[-1]] = directory_sectors[0] if loops else END_OF_CHAIN
    sectors = [b"\x55" * 512] * count
    sectors[0] = b"".join(value.to_bytes(4, "little") for value in table)
    for index, sector in enumerate(directory_sectors):
        sectors[sector] = b"".join(entries[4 * index:4 * index + 4])
    header = (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16) +
              (0x3E).to_bytes(2, "little") + (3).to_bytes(2, "little") + b"\xfe\xff" +
              (9).to_bytes(2, "little") + (6).to_bytes(2, "little") + bytes(6) +
              (0).to_bytes(4, "little") + (1).to_bytes(4, "little") +
              directory_sectors[0].to_bytes(4, "little") + bytes(4) +
              (4096).to_bytes(4, "little") + END_OF_CHAIN.to_bytes(4, "little") + bytes(4) +
              END_OF_CHAIN.to_bytes(4, "little") + bytes(4) + (0).to_bytes(4, "little") +
              FREE_SECTOR.to_bytes(4, "little") * 108)
    assert len(header) == 512
    with open(path, "wb") as out:
        out.write(header + b"".join(sectors))


def protected_archives(directory):
    """Workbooks saved with a password, made by hand: ODF packages with encrypted parts, and
    compound documents as an encrypted .xlsx is, or as an .xls is."""
    write_package(os.path.join(directory, "plain.ods"), set())
    write_package(os.path.join(directory, "encrypted.ods"), {"content.xml", "styles.xml",
                                                             "meta.xml"})
    write_package(os.path.join(directory, "encrypted-prefix.ods"), {"content.xml", "meta.xml"},
                  prefix="m")
    write_package(os.path.join(directory, "encrypted-meta.ods"), {"meta.xml"})
    damage(os.path.join(directory, "encrypted.ods"),
           os.path.join(directory, "encrypted-flipped.ods"), "content.xml", 100, 1)
    # The noise in a part the manifest does not list is what it seems.
    rewrite_zip(os.path.join(directory, "encrypted.ods"),
                os.path.join(directory, "unlisted.ods"),
                lambda name, data: package_manifest({"styles.xml", "meta.xml"}).encode()
                if name == "META-INF/manifest.xml" else data)
    encrypted_streams = ["\x06DataSpaces", "EncryptionInfo", "EncryptedPackage"]
    # The directory's chain jumps over a filler sector and back.
    write_compound(os.path.join(directory, "encrypted.xlsx"), encrypted_streams, [3, 1])
    write_compound(os.path.join(directory, "info-only.xlsx"), ["EncryptionInfo"], [1])
    write_compound(os.path.join(directory, "workbook.xlsx"), ["Workbook"], [1])
    write_compound(os.path.join(directory, "looped.xlsx"), ["Workbook"] * 5, [1, 2], loops=True)
    with open(os.path.join(directory, "encrypted.xlsx"), "rb") as source:
        data = source.read()
    with open(os.path.join(directory, "cut-encrypted.xlsx"), "wb") as out:
        out.write(data[:1024])


def dump_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    for row in range(sheet.nrows):
        for column in range(sheet.ncols):
            cell = sheet.cell(row, column)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            font = book.font_list[book.xf_list[cell.xf_index].font_index]
            rgb = book.colour_map.get(font.colour_index)
            colour = "%02x%02x%02x" % rgb if rgb else "auto"
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_ERROR:
                value = xlrd.error_text_from_code.get(cell.value, "?")
            # The weight decides; the old bold flag is not always written.
            yield row + 1, column + 1, font.weight >= 700, colour, value


def dump_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    for cells in sheet.iter_rows():
        for cell in cells:
            if cell.value is None:
                continue
            colour = "auto"
            if cell.font.color is not None and cell.font.color.type == "rgb":
                colour = cell.font.color.rgb[-6:].lower()
            if colour == "000000":
                colour = "auto"  # the office writes the automatic text colour as black
            value = cell.value
            if isinstance(value, datetime.datetime):
                value = value.isoformat()
            yield cell.row, cell.column, bool(cell.font.b), colour, value


def dump_ods(path):
    ns = {
        "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
        "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
        "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
        "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
        "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    }

    def attribute(element, prefix, name, default=None):
        return element.get("{%s}%s" % (ns[prefix], name), default)

    with zipfile.ZipFile(path) as archive:
        root = ElementTree.fromstring(archive.read("content.xml"))
    fonts = {}
    for style in root.iterfind("office:automatic-styles/style:style", ns):
        properties = style.find("style:text-properties", ns)
        bold = properties is not None and attribute(properties, "fo", "font-weight") == "bold"
        colour = "auto"
        if properties is not None and attribute(properties, "fo", "color"):
            colour = attribute(properties, "fo", "color").lstrip("#").lower()
        fonts[attribute(style, "style", "name")] = (bold, colour)
    table = root.find("office:body/office:spreadsheet/table:table", ns)
    # A cell without a style of its own takes its column's default.
    column_styles = []
    for column in table.iterfind("table:table-column", ns):
        repeated = int(attribute(column, "table", "number-columns-repeated", "1"))
        column_styles += [attribute(column, "table", "default-cell-style-name")] * min(repeated, 1024)
    row = 0
    for table_row in table.iterfind("table:table-row", ns):
        repeated_rows = int(attribute(table_row, "table", "number-rows-repeated", "1"))
        column = 0
        for cell in table_row:
            repeated = int(attribute(cell, "table", "number-columns-repeated", "1"))
            kind = attribute(cell, "office", "value-type")
            if kind is not None and repeated_rows == 1:
                value = "".join(p.text or "" for p in cell.iterfind("text:p", ns))
                if kind == "float":
                    value = float(attribute(cell, "office", "value"))
                for offset in range(repeated):
                    index = column + offset
                    style = attribute(cell, "table", "style-name") or (
                        column_styles[index] if index < len(column_styles) else None)
                    bold, colour = fonts.get(style, (False, "auto"))
                    yield row + 1, index + 1, bold, colour, value
            column += repeated
        row += repeated_rows


def dump(path):
    readers = {".xls": dump_xls, ".xlsx": dump_xlsx, ".ods": dump_ods}
    reader = readers[os.path.splitext(path)[1].lower()]
    for row, column, bold, colour, value in reader(path):
        print("%d\t%d\t%d\t%s\t%s" % (row, column, bold, colour, json.dumps(value)))


def main():
    commands = {"make": make, "zips": zips, "dump": dump}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    main()
