// Feeds arbitrary bytes to fxtconv's conversions. An input that starts with
// "SYMB=" carries its own font map in its first line (the rest is the file);
// any other input is read with the shipped map.
//
// Invariants:
// - the rest read as an FXT file: decode either refuses it (a name the
//   editor refuses) or its text form encodes back, without an error, to
//   exactly the editor's Save of the file; a PO catalogue of the file with
//   itself as the translation imports back to the same bytes, unless a name
//   or text holds U+0000 or U+0004 (which a catalogue cannot carry, and
//   export says so) or a character the map cannot write (import says so);
// - the rest read as text in the text form: encode either refuses it and
//   writes nothing, or its FXT file, opened by the editor, decodes and
//   encodes again to the editor's Save of it (not always the same file: a
//   text the map writes with trailing spaces loses them on reading).

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/pocatalog.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#ifndef QUILLET_SHIPPED_FONTS
#error "QUILLET_SHIPPED_FONTS must name the shipped FONTS.dtf"
#endif

namespace {

using quillet::fuzz::check;

// The editor's Save after it opened bytes; false when it refuses them.
bool editorSave(std::string_view bytes, std::string &saved)
{
    quillet::document::DocumentTable table;
    try {
        quillet::document::ReadFxtBytes(bytes, table);
    } catch (const quillet::files::PlatformError &) {
        return false;
    }
    saved = quillet::document::FxtFileBytes(table);
    return true;
}

} // namespace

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
    std::string_view file = input;
    if (input.substr(0, 5) == "SYMB=") {
        size_t end = input.find('\n');
        GXT2Rus::LoadFontMapFromBytes(input.substr(0, end == std::string_view::npos ? input.size() : end + 1));
        file = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    } else {
        GXT2Rus::LoadFontMapFromBytes(quillet::fuzz::ShippedFontMap());
    }

    // As an FXT file.
    std::string saved;
    const bool opened = editorSave(file, saved);
    quillet::fxtconv::DecodeResult decoded = quillet::fxtconv::DecodeFxt(file);
    check(opened == decoded.errors.empty(), "decode refuses exactly what the editor refuses");
    if (opened) {
        quillet::fxtconv::EncodeResult encoded = quillet::fxtconv::EncodeText(decoded.text);
        check(encoded.errors.empty(), "the decoded text encodes");
        check(encoded.fxt == saved, "decode then encode is the editor's Save");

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
            // editor's Save would write it as a space); nothing else is.
            for (const quillet::fxtconv::FileMessage &m : back.errors)
                check(m.where.message.find("would be written as a space") != std::string::npos,
                      "the catalogue imports but for characters the map cannot write");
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
    }

    // As text in the text form.
    quillet::fxtconv::EncodeResult encoded = quillet::fxtconv::EncodeText(file);
    if (encoded.errors.empty()) {
        std::string resaved;
        check(editorSave(encoded.fxt, resaved), "the editor opens an encoded file");
        quillet::fxtconv::DecodeResult again = quillet::fxtconv::DecodeFxt(encoded.fxt);
        check(again.errors.empty(), "an encoded file decodes");
        quillet::fxtconv::EncodeResult twice = quillet::fxtconv::EncodeText(again.text);
        check(twice.errors.empty() && twice.fxt == resaved, "an encoded file decodes and encodes to its Save");
    } else {
        check(encoded.fxt.empty(), "a refused text writes nothing");
    }
    return 0;
}
