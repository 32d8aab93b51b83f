#!/usr/bin/python3
"""Makes the user guide that goes into the release: one HTML file that opens
by double-click, and beside it a folder with the pictures it shows.

    make_guide.py VERSION OUT_DIR CHAPTER.md...

writes OUT_DIR/guide.html and OUT_DIR/guide/*.png: the chapters in the order
given, a table of contents, and only the pictures the chapters show. A
picture a chapter names but that does not exist is an error."""

import html
import os
import re
import shutil
import sys

import markdown

GUIDE = "guide.html"
PICTURES = "guide"

STYLE = """
body { font-family: "Yu Gothic UI", "Meiryo UI", Meiryo, "MS PGothic", sans-serif;
       line-height: 1.7; max-width: 52em; margin: 0 auto; padding: 1em 1.5em 4em; color: #222; }
h1 { border-bottom: 3px solid #f0c000; padding-bottom: .2em; margin-top: 2.5em; }
h1.title { border: none; margin-top: .5em; }
h2 { border-left: 6px solid #f0c000; padding-left: .4em; margin-top: 2em; }
h3 { margin-top: 1.6em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #999; padding: .3em .6em; vertical-align: top; }
th { background: #fff4c0; }
code { font-family: Consolas, "MS Gothic", monospace; background: #f3f3f3; padding: 0 .2em; }
pre { background: #f3f3f3; padding: .6em 1em; overflow-x: auto; }
pre code { padding: 0; }
img { max-width: 100%; border: 1px solid #ccc; }
nav.contents { background: #fafafa; border: 1px solid #ddd; padding: .5em 1.5em; }
nav.contents ul { margin: .2em 0; }
@media print { h1 { page-break-before: always; } h1.title { page-break-before: avoid; } }
"""


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    version, out_dir, chapters = argv[1], argv[2], argv[3:]
    counter = iter(range(1, 10**6))
    # Japanese headings give no ASCII slug: every heading gets a number.
    md = markdown.Markdown(
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"slugify": lambda value, separator: "s%d" % next(counter)}},
    )
    bodies, contents, pictures = [], [], []
    for path in chapters:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        md.reset()
        body = md.convert(text)
        base = os.path.dirname(path)

        def picture(match):
            src = html.unescape(match.group(2))
            source = os.path.normpath(os.path.join(base, src))
            if not os.path.isfile(source):
                raise SystemExit("%s: no picture %s" % (path, src))
            name = os.path.basename(source)
            if (name, source) not in pictures:
                if any(n == name for n, _ in pictures):
                    raise SystemExit("%s: two pictures named %s" % (path, name))
                pictures.append((name, source))
            return '%s"%s/%s"' % (match.group(1), PICTURES, html.escape(name))

        bodies.append(re.sub(r'(<img [^>]*src=)"([^"]*)"', picture, body))
        for chapter in md.toc_tokens:
            sections = "".join(
                '<li><a href="#%s">%s</a></li>' % (s["id"], s["name"]) for s in chapter["children"]
            )
            contents.append(
                '<li><a href="#%s">%s</a>%s</li>'
                % (chapter["id"], chapter["name"], "<ul>%s</ul>" % sections if sections else "")
            )

    title = "scankeys 使い方ガイド"
    page = (
        '<!DOCTYPE html>\n<html lang="ja">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n"
        '<h1 class="title">%s</h1>\n<p>版 %s</p>\n'
        '<nav class="contents"><p>目次</p><ul>%s</ul></nav>\n%s\n</body>\n</html>\n'
        % (title, STYLE, title, html.escape(version), "".join(contents), "\n".join(bodies))
    )

    os.makedirs(out_dir, exist_ok=True)
    folder = os.path.join(out_dir, PICTURES)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, source in pictures:
        shutil.copyfile(source, os.path.join(folder, name))
    with open(os.path.join(out_dir, GUIDE), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
