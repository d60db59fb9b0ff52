// Feeds arbitrary bytes as an FXT file to fxtconv's PO export and import.
// An input that starts with "SYMB=" carries its own font map in its first
// line (the rest is the file); any other input is read with the shipped
// map. Apart from fuzz_textform because libgettextpo's leaks are only
// named with the slow full unwinder, which it turns on here alone.
//
// Invariant: when the editor opens the rest, a PO catalogue of it with
// itself as the translation imports back to exactly the editor's Save of
// it, unless a name or text holds U+0000 or U+0004 (which a catalogue
// cannot carry: export refuses, naming them, and nothing else) or a
// character the map cannot write, or a text whose end the map writes as
// white space, which the reader would strip (import refuses, naming those
// only).

#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/pocatalog.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/fxtinput.h"

#include <cstdint>
#include <string>

#ifndef QUILLET_SHIPPED_FONTS
#error "QUILLET_SHIPPED_FONTS must name the shipped FONTS.dtf"
#endif

using quillet::fuzz::check;

// libgettextpo has no frame pointers: with the full unwinder its frames are
// recorded, so that scripts/lsan.supp can name its own leaking functions.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quillet::fuzz::ShippedFontMap(); // read before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string_view file = quillet::fuzz::LoadMapOfInput(input);

    std::string saved;
    if (!quillet::fuzz::EditorSave(file, saved))
        return 0;
    // The rows in the text form: what a catalogue cannot carry shows there.
    const quillet::fxtconv::DecodeResult decoded = quillet::fxtconv::DecodeFxt(file);
    check(decoded.errors.empty(), "decode takes what the editor opens");

    quillet::fxtconv::PoExportInput out;
    out.original = file;
    out.originalName = "o.fxt";
    out.translation = file;
    out.translationName = "t.fxt";
    out.processes = 1;
    quillet::fxtconv::PoResult po = quillet::fxtconv::ExportPo(out);
    if (po.errors.empty()) {
        quillet::fxtconv::PoImportInput in;
        in.po = po.bytes;
        in.poName = "t.po";
        in.processes = 1;
        quillet::fxtconv::PoResult back = quillet::fxtconv::ImportPo(in);
        // A character the map cannot write is refused on import (the
        // editor's Save would write it as a space), and so is a text the
        // map ends in white space (the reader would strip it); nothing else.
        for (const quillet::fxtconv::FileMessage &m : back.errors)
            check(m.where.message.find("would be written as a space") != std::string::npos
                      || m.where.message.find("ends in white space") != std::string::npos,
                  "the catalogue imports but for texts the map cannot write back");
        check(!back.errors.empty() || back.bytes == saved, "po export then import is the editor's Save");
    } else {
        check(decoded.text.find("\\x00") != std::string::npos || decoded.text.find('\x04') != std::string::npos
                  || decoded.text.find("\\x04") != std::string::npos,
              "export refuses only U+0000 and U+0004");
        for (const quillet::fxtconv::FileMessage &m : po.errors)
            check(m.where.message.find("U+0000") != std::string::npos
                      || m.where.message.find("U+0004") != std::string::npos,
                  "export's errors name U+0000 or U+0004");
    }
    return 0;
}
