#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Writes a small .xlsx whose only sheet unpacks to GIGABYTES of spaces (default 10) in a zip64
# member, streamed through deflate so neither this script nor its output holds them: the file
# that shows the reader's bound on an unpacked part holds whatever the zip says.
# Usage: fuzz/make_zip_bomb.py OUTPUT.xlsx [GIGABYTES]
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

CHUNK = b' ' * (16 * 1024 * 1024)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: make_zip_bomb.py OUTPUT.xlsx [GIGABYTES]')
    gigabytes = int(sys.argv[2]) if len(sys.argv) == 3 else 10
    total = gigabytes * 1024 ** 3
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


if __name__ == '__main__':
    main()
