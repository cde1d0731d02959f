#!/usr/bin/env python3
"""Makes the static site: the pages, the module, the bell, the pictures and
the licences, each text and the module also gzipped beside it.

    makesite.py --site DIR --pages DIR --module DIR --bell WAV --bell-script JS
                --tree DIR --qt-source VERSION
"""
import argparse
import gzip
import os
import shutil
import subprocess

PROGRAMS = [('Scurrix', 'scurrix', 'cockroach'),
            ('Reelora', 'reelora', 'slotmachine'),
            ('Tallyo', 'tallyo', 'counter')]

# What the module is made of, by the Debian file that gives its licence.
LICENCES = {
    'qt6-base.txt': '/usr/share/doc/qt6-base-dev/copyright',
    'LGPL-3.txt': '/usr/share/common-licenses/LGPL-3',
    'GPL-3.txt': '/usr/share/common-licenses/GPL-3',
    'emscripten.txt': '/usr/share/doc/emscripten/copyright',
    'fast-float.txt': '/usr/share/doc/libfast-float-dev/copyright',
    'fonts-ipafont-gothic.txt': '/usr/share/doc/fonts-ipafont-gothic/copyright',
    'fonts-comic-neue.txt': '/usr/share/doc/fonts-comic-neue/copyright',
    'fonts-urw-base35.txt': '/usr/share/doc/fonts-urw-base35/copyright',
}

COMPRESSED = ('.html', '.css', '.js', '.wasm', '.txt', '.svg', '.wav')


def version(package):
    return subprocess.run(['dpkg-query', '-W', '-f=${Version}', package],
                          capture_output=True, text=True, check=True).stdout


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)


def write(target, text):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, 'w', encoding='utf-8') as out:
        out.write(text)


def read(source):
    with open(source, encoding='utf-8') as text:
        return text.read()


def gzip_beside(site):
    """A .gz beside each file a server may send compressed, with no name or
    time in it, so the same site is the same bytes."""
    for folder, _, files in os.walk(site):
        for name in files:
            if not name.endswith(COMPRESSED):
                continue
            path = os.path.join(folder, name)
            with open(path, 'rb') as original:
                data = original.read()
            with open(path + '.gz', 'wb') as out:
                with gzip.GzipFile(filename='', mode='wb', fileobj=out,
                                   compresslevel=9, mtime=0) as packed:
                    packed.write(data)


def main():
    parser = argparse.ArgumentParser()
    for option in ('site', 'pages', 'module', 'bell', 'bell-script', 'tree',
                   'qt-source'):
        parser.add_argument('--' + option, required=True)
    args = parser.parse_args()
    site = args.site
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)

    for name in ('index.html', 'site.css', 'play.js'):
        copy(os.path.join(args.pages, name), os.path.join(site, name))
    page = read(os.path.join(args.pages, 'play.html'))
    for program, file_name, icon in PROGRAMS:
        write(os.path.join(site, file_name + '.html'),
              page.replace('@PROGRAM@', program).replace('@ICON@', icon))
        copy(os.path.join(args.tree, 'docs', file_name + '.png'),
             os.path.join(site, 'pictures', file_name + '.png'))
        copy(os.path.join(args.tree, 'assets', icon + '.svg'),
             os.path.join(site, 'pictures', icon + '.svg'))
    for name in ('games.js', 'games.wasm', 'qtloader.js'):
        copy(os.path.join(args.module, name), os.path.join(site, name))
    copy(args.bell, os.path.join(site, 'bell.wav'))
    copy(args.bell_script, os.path.join(site, 'bell.js'))

    qt_source = args.qt_source or version('qt6-base-dev')
    licences = read(os.path.join(args.pages, 'licences.html'))
    licences = (licences.replace('@QT_VERSION@', qt_source.split('+')[0])
                .replace('@QT_SOURCE@', qt_source)
                .replace('@EMSCRIPTEN@', version('emscripten'))
                .replace('@FAST_FLOAT@', version('libfast-float-dev')))
    write(os.path.join(site, 'licences.html'), licences)
    copy(os.path.join(args.tree, 'LICENSE'),
         os.path.join(site, 'licences', 'LICENSE.txt'))
    for name, source in LICENCES.items():
        copy(source, os.path.join(site, 'licences', name))
    gzip_beside(site)


if __name__ == '__main__':
    main()
