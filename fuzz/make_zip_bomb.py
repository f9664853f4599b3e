#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Writes a small .xlsx whose only sheet unpacks to SIZE of spaces (default 10G; a number with G
# or M, or plain gigabytes) in a zip64 member, streamed through deflate so neither this script
# nor its output holds them: the file that shows the reader's bound on an unpacked part. With
# DECLARED, every header of the sheet claims that many unpacked bytes instead of the true size:
# the file that shows the reader holds a member to the size its headers declare.
# Usage: fuzz/make_zip_bomb.py OUTPUT.xlsx [SIZE [DECLARED]]
import struct
import sys
import zipfile

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
    'Target="worksheets/sheet1.xml"/></Relationships>')

SHEET = 'xl/worksheets/sheet1.xml'
CHUNK = b' ' * (16 * 1024 * 1024)
UNITS = {'G': 1024 ** 3, 'M': 1024 ** 2}
ZIP64_EXTRA = 0x0001
LOCAL_HEADER = b'PK\x03\x04'
CENTRAL_HEADER = b'PK\x01\x02'


def parse_size(text):
    if text[-1:].upper() in UNITS:
        return int(text[:-1]) * UNITS[text[-1].upper()]
    return int(text) * UNITS['G']


def patch_zip64_size(data, extra_at, extra_end, size):
    """Sets the unpacked size in the zip64 extra field between the offsets; True when found."""
    while extra_at + 4 <= extra_end:
        field, length = struct.unpack_from('<HH', data, extra_at)
        if field == ZIP64_EXTRA:
            struct.pack_into('<Q', data, extra_at + 4, size)
            return True
        extra_at += 4 + length
    return False


def declare_sheet_size(path, declared):
    """Makes the sheet's local and central headers claim `declared` unpacked bytes."""
    with open(path, 'rb') as f:
        data = bytearray(f.read())
    name = SHEET.encode()
    patched = 0
    # Where a local and a central directory header hold the name and extra-field lengths, the
    # name, and the unpacked size.
    for signature, lengths_at, name_at, size_at in ((LOCAL_HEADER, 26, 30, 22), (CENTRAL_HEADER, 28, 46, 24)):
        at = data.find(signature)
        while at >= 0:
            name_length, extra_length = struct.unpack_from('<HH', data, at + lengths_at)
            if data[at + name_at:at + name_at + name_length] == name:
                extra_at = at + name_at + name_length
                if struct.unpack_from('<I', data, at + size_at)[0] == 0xFFFFFFFF:
                    patched += patch_zip64_size(data, extra_at, extra_at + extra_length, declared)
                else:
                    struct.pack_into('<I', data, at + size_at, declared)
                    patched += 1
                break
            at = data.find(signature, at + 4)
    if patched != 2:
        sys.exit('make_zip_bomb.py: the sheet\'s headers were not found')
    with open(path, 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit('usage: make_zip_bomb.py OUTPUT.xlsx [SIZE [DECLARED]]')
    total = parse_size(sys.argv[2]) if len(sys.argv) >= 3 else 10 * UNITS['G']
    with zipfile.ZipFile(sys.argv[1], 'w', compression=zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        package.writestr('[Content_Types].xml', CONTENT_TYPES)
        package.writestr('_rels/.rels', ROOT_RELS)
        package.writestr('xl/workbook.xml', WORKBOOK)
        package.writestr('xl/_rels/workbook.xml.rels', WORKBOOK_RELS)
        with package.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as sheet:
            sheet.write(b'<worksheet><sheetData>')
            written = 0
            while written < total:
                piece = CHUNK[:min(len(CHUNK), total - written)]
                sheet.write(piece)
                written += len(piece)
            sheet.write(b'</sheetData></worksheet>')
    if len(sys.argv) == 4:
        declare_sheet_size(sys.argv[1], int(sys.argv[3]))


if __name__ == '__main__':
    main()
