#!/usr/bin/env python3
"""Writes resources/Hilfe/Briefvorlage_ORVANE_Demo.docx, the sample letter template of a new database.

Its preview pack orvane_preview_images_1.opi is made from it by our own analysis:
    build/tests/bench_letters --write-demo-pack resources/Hilfe
"""
import os
import sys
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'


def esc(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def para(text, bold=False, size=None, align=None, after=160):
    ppr = ''
    if align or after is not None:
        ppr = '<w:pPr>' + (f'<w:spacing w:after="{after}"/>' if after is not None else '') + \
              (f'<w:jc w:val="{align}"/>' if align else '') + '</w:pPr>'
    rpr = ''
    if bold or size:
        rpr = '<w:rPr>' + ('<w:b/>' if bold else '') + (f'<w:sz w:val="{size}"/>' if size else '') + '</w:rPr>'
    return f'<w:p>{ppr}<w:r>{rpr}<w:t xml:space="preserve">{esc(text)}</w:t></w:r></w:p>'


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'Hilfe', 'Briefvorlage_ORVANE_Demo.docx')
    body = ''.join([
        para('ORVANE Demo GmbH · Musterweg 1 · 12345 Musterstadt', size=14, after=120),
        para('{{Adr.Anrede}}', after=0),
        para('{{Adr.Vorname}} {{Adr.Name}}', after=0),
        para('{{Adr.Anschrift}}', after=0),
        para('{{Adr.PLZ}} {{Adr.Ort}}', after=480),
        para('Musterstadt, {{Datum}}', align='right', after=480),
        para('{{Betreff}}', bold=True, after=240),
        para('Sehr geehrte Damen und Herren,'),
        para('dies ist die Beispielvorlage von ORVANE. Alle Texte in doppelten geschweiften Klammern sind '
             'Platzhalter: Beim Erstellen eines Schreibens werden sie durch die Daten der gewählten Adresse, '
             'das Datum und Ihre Eingaben ersetzt.'),
        para('Sie können diese Vorlage im Archiv öffnen, nach Ihren Wünschen gestalten und anschließend unter '
             '"Vorlage für dieses Dokument erstellen/öffnen" neu analysieren lassen.'),
        para('Mit freundlichen Grüßen', after=720),
        para('ORVANE Demo GmbH'),
    ])
    sect = '<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" ' \
           'r:id="rIdF1"/><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1134" ' \
           'w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>'
    files = {
        '[Content_Types].xml': HEAD +
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
        '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>'
        '</Types>',
        '_rels/.rels': HEAD +
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
        '</Relationships>',
        'word/_rels/document.xml.rels': HEAD +
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
        '<Relationship Id="rIdF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
        '</Relationships>',
        'word/document.xml': HEAD + f'<w:document {W}><w:body>{body}{sect}</w:body></w:document>',
        'word/header1.xml': HEAD + f'<w:hdr {W}>' + para('ORVANE Demo GmbH', bold=True, size=32, align='right') + '</w:hdr>',
        'word/footer1.xml': HEAD + f'<w:ftr {W}>' +
        para('ORVANE Demo GmbH · Musterweg 1 · 12345 Musterstadt · info@orvane-demo.example', size=16, align='center') +
        '</w:ftr>',
    }
    with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode('utf-8'))


if __name__ == '__main__':
    main()
