""""印刷" (Ctrl+P) to PDF files through Qt's print dialog, with no printer."""

from pathlib import Path

from lumora_e2e import Session, check, pdf_pages, scenario, wait

WHITE = (255, 255, 255)


@scenario("print", screen="1280x1024")
def print_pages(s: Session):
    """A book of five pages, each of its own colour, shows page 3; Ctrl+P prints
    the current page alone to one PDF file, a second Ctrl+P with "すべて印刷"
    all five to another: one landscape page of page 3's colour, then the five
    in book order, each centred on white paper; page 3 is shown again."""
    book = s.out / "book.lmm"
    s.tool("lumora_page_book", "colours", book, 6)
    s.launch(book, cwd=s.out)
    author = s.window("book.lmm", what="the author window")
    wait("the author window has the keyboard", lambda: s.focused_on(author))

    def title_shows(text):
        wait(f"page {text.strip()} shown",
             lambda: text in s.xdotool("getwindowname", author))

    title_shows(" 1/5")
    s.key("ctrl+alt+n", window=author)
    title_shows(" 2/5")
    s.key("ctrl+alt+n", window=author)
    title_shows(" 3/5")

    def print_to(pdf: Path, everything: bool = False):
        s.key("ctrl+p", window=author)
        dialog = s.window("^印刷$", what=f"{pdf.name}: the print dialog")
        s.activate(dialog)

        def changed_and_settled(what, before):
            """The dialog drawn anew after a key, then at rest."""
            wait(f"{pdf.name}: {what}",
                 lambda: s.shot().differing(before, s.geometry(dialog)) > 0)
            return s.settled(f"{pdf.name}: the dialog at rest after {what}", s.geometry(dialog))

        shown = s.settled(f"{pdf.name}: the dialog at rest", s.geometry(dialog))
        if everything:
            # "オプション": the dialog grows by its options.
            size = s.geometry(dialog)
            s.key("alt+o")
            wait(f"{pdf.name}: the options shown", lambda: s.geometry(dialog) != size)
            shown = s.settled(f"{pdf.name}: the options at rest", s.geometry(dialog))
        # The output file's name, typed over the one proposed.
        s.key("alt+f", "ctrl+a")
        s.type(str(pdf))
        shown = changed_and_settled("the file name typed", shown)
        if everything:
            # "すべて印刷": the third stop of the tab order after the file name.
            s.key("Tab", "Tab", "Tab", "space")
            changed_and_settled("すべて印刷 chosen", shown)
        s.shot(f"dialog-{pdf.stem}")
        s.key("alt+p")
        s.gone(dialog, f"{pdf.name}: the print dialog closed")

        def printed():
            # Written to its end, the progress window gone, the author
            # window given the keyboard back.
            return (pdf.exists() and b"%%EOF" in pdf.read_bytes()[-16:]
                    and not s.windows("いんさつちゅう") and s.focused_on(author))

        wait(f"{pdf.name} printed", printed)

    print_to(s.out / "current.pdf")
    print_to(s.out / "all.pdf", everything=True)
    title_shows(" 3/5")
    s.shot("after")

    def colours(pdf):
        """The colour at the centre and the top-left corner of each page, and
        the paper's orientation."""
        return [(page.pixel(page.width // 2, page.height // 2), page.pixel(2, 2),
                 "landscape" if page.width > page.height else "portrait")
                for page in pdf_pages(pdf, 30)]

    got = colours(s.out / "current.pdf")
    want = [((255, 255, 0), WHITE, "landscape")]
    check(got == want, f"the current page printed as {got}, expected {want}")
    got = colours(s.out / "all.pdf")
    want = [(colour, WHITE, "landscape") for colour in
            ((255, 0, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255), (0, 255, 255))]
    check(got == want, f"all pages printed as {got}, expected {want}")
