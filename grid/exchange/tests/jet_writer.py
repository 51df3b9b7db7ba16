#!/usr/bin/python3
# Writes a small legacy Jet 3 database file (2 KB pages) for the tests of the Jet reading road: the system
# catalog and one table "Kilns" (Kiln TEXT, Wood TEXT, Hours LONG) with three records, one of them with an
# empty Wood. Only what a reader needs is written: the header page (its encrypted part encrypted with the
# format's fixed key), the catalog's and the table's definition pages, their data pages and the pages'
# usage maps; no indexes.
# Usage: jet_writer.py OUTPUT
import struct
import sys

PAGE = 2048
HEADER_KEY = bytes([0xC7, 0xDA, 0x39, 0x6B])
TEXT, LONG, SHORT, OLE = 0x0A, 0x04, 0x03, 0x0B


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def fixed_size(kind):
    return {LONG: 4, SHORT: 2}.get(kind)


def table_definition(columns, rows, used_map, free_map, table_type):
    """columns: (name, kind); fixed columns first in the row, texts and long values after them."""
    descriptors = bytearray()
    fixed_offset = 0
    var_index = 0
    for number, (name, kind) in enumerate(columns):
        size = fixed_size(kind)
        if size:
            descriptors += struct.pack("<BHHHHHHBHH", kind, number, 0, number, 0x409, 0, 0, 0x03, fixed_offset, size)
            fixed_offset += size
        else:
            descriptors += struct.pack("<BHHHHHHBHH", kind, number, var_index, number, 0x409, 0x4E4, 0, 0x02, 0,
                                       0 if kind == OLE else 255)
            var_index += 1
    names = b"".join(bytes([len(name)]) + name.encode("cp1252") for name, _ in columns)
    rest = descriptors + names + struct.pack("<H", 0xFFFF)
    block = struct.pack("<IIBHHHIIII", rows, 0, table_type, len(columns), var_index, len(columns), 0, 0,
                        used_map, free_map)
    data = struct.pack("<I", 4 + len(block) + len(rest)) + block + rest
    page = bytearray(PAGE)
    page[0:8] = bytes([2, 1]) + b"VC" + struct.pack("<I", 0)
    page[8:8 + len(data)] = data
    return page


def record(columns, values):
    fixed = bytearray()
    texts = []
    for (name, kind), value in zip(columns, values):
        size = fixed_size(kind)
        if size:
            fixed += struct.pack("<i" if size == 4 else "<h", value or 0)
        else:
            texts.append(b"" if value is None else value.encode("cp1252"))
    row = bytearray([len(columns)]) + fixed
    offsets = []
    for text in texts:
        offsets.append(len(row))
        row += text
    row += bytes([len(row)])           # end of the variable data
    row += bytes(reversed(offsets))    # their offsets, last first
    row += bytes([len(texts)])
    present = sum(1 << i for i, value in enumerate(values) if value is not None)
    row += present.to_bytes((len(columns) + 7) // 8, "little")
    return row


def data_page(owner, rows):
    page = bytearray(PAGE)
    end = PAGE
    offsets = []
    for row in rows:
        page[end - len(row):end] = row
        end -= len(row)
        offsets.append(end)
    header = struct.pack("<BBHIH", 1, 1, 0, owner, len(rows)) + b"".join(struct.pack("<H", o) for o in offsets)
    header = struct.pack("<BBHIH", 1, 1, end - len(header), owner, len(rows)) + header[10:]
    page[0:len(header)] = header
    return page


def usage_map(pages):
    bits = bytearray(124)
    for number in pages:
        bits[number // 8] |= 1 << (number % 8)
    return bytes([0]) + struct.pack("<I", 0) + bits


def pointer(page, row):
    return (page << 8) | row


CATALOG = [("Id", LONG), ("ParentId", LONG), ("Type", SHORT), ("Flags", LONG), ("Name", TEXT), ("LvProp", OLE)]
KILNS = [("Hours", LONG), ("Kiln", TEXT), ("Wood", TEXT)]
RECORDS = [[12, "K-01", "Oak"], [8, "K-02", None], [0, "K 03", "B\u00fck"]]


def write(path):
    header = bytearray(PAGE)
    header[0:4] = bytes([0, 1, 0, 0])
    header[4:19] = b"Standard Jet DB"
    header[0x14] = 0                                   # Jet 3
    header[0x3C:0x3E] = struct.pack("<H", 1252)        # code page; database key 0: pages not encrypted
    header[0x18:0x18 + 126] = rc4(HEADER_KEY, bytes(header[0x18:0x18 + 126]))
    pages = [header, bytearray(PAGE)]
    pages[1][0] = 1
    pages.append(table_definition(CATALOG, 2, pointer(6, 0), pointer(6, 1), 0x53))             # 2
    pages.append(data_page(2, [record(CATALOG, [2, 0, 1, -2147483646, "MSysObjects", None]),
                               record(CATALOG, [4, 0, 1, 0, "Kilns", None])]))                # 3
    pages.append(table_definition(KILNS, len(RECORDS), pointer(6, 2), pointer(6, 3), 0x4E))    # 4
    pages.append(data_page(4, [record(KILNS, values) for values in RECORDS]))                  # 5
    pages.append(data_page(0, [usage_map([3]), usage_map([]), usage_map([5]), usage_map([])]))  # 6
    with open(path, "wb") as out:
        out.write(b"".join(pages))


write(sys.argv[1])
