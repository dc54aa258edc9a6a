# An HTML page read by Python's own HTML parser, as a browser takes it: in
# the character set its head declares (UTF-8 or, undeclared, Latin-1), the
# elements in the order they open, each with its tag, class, text (entities
# replaced by their characters) and the elements it stands in. An end tag
# without its start is passed over; br, hr and img hold no text.
import html.parser

VOID = {'br', 'hr', 'img', 'meta', 'link'}


class Element:
    def __init__(self, tag, cls, ancestors):
        self.tag, self.cls, self.ancestors, self.text = tag, cls, ancestors, ''


class Page(html.parser.HTMLParser):
    def __init__(self, path):
        super().__init__(convert_charrefs=True)
        self.elements, self.stack = [], []
        data = open(path, 'rb').read()
        declared = b'<meta charset="utf-8">' in data[:4096].lower()
        self.feed(data.decode('utf-8' if declared else 'latin-1'))
        self.close()

    def handle_starttag(self, tag, attrs):
        if tag in VOID:
            return
        self.elements.append(Element(tag, dict(attrs).get('class'), list(self.stack)))
        self.stack.append(len(self.elements) - 1)

    def handle_endtag(self, tag):
        for k in range(len(self.stack) - 1, -1, -1):
            if self.elements[self.stack[k]].tag == tag:
                del self.stack[k:]
                return

    def handle_data(self, data):
        for k in self.stack:
            self.elements[k].text += data

    def all(self, tag, cls=None):
        return [e for e in self.elements if e.tag == tag and (cls is None or e.cls == cls)]

    def inside(self, tag, outer):
        """The elements of a tag that stand in the element outer."""
        n = self.elements.index(outer)
        return [e for e in self.elements if e.tag == tag and n in e.ancestors]
