// Feeds arbitrary bytes to fxtconv's conversions. An input that starts with
// "SYMB=" carries its own font map in its first line (the rest is the file);
// any other input is read with the shipped map.
//
// Invariants:
// - the rest read as an FXT file: decode either refuses it (a name the
//   editor refuses) or its text form encodes back, without an error, to
//   exactly the editor's Save of the file (the PO round trip is fuzz_po's);
// - the rest read as text in the text form: encode either refuses it and
//   writes nothing, or its FXT file, opened by the editor, decodes and
//   encodes again to the editor's Save of it (not always the same file: a
//   text the map writes with trailing spaces loses them on reading).

#include "tools/fxtconv/fxtconverter.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/fxtinput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#ifndef QUILLET_SHIPPED_FONTS
#error "QUILLET_SHIPPED_FONTS must name the shipped FONTS.dtf"
#endif

using quillet::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quillet::fuzz::ShippedFontMap(); // read before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string_view file = quillet::fuzz::LoadMapOfInput(input);

    // As an FXT file.
    std::string saved;
    const bool opened = quillet::fuzz::EditorSave(file, saved);
    quillet::fxtconv::DecodeResult decoded = quillet::fxtconv::DecodeFxt(file);
    check(opened == decoded.errors.empty(), "decode refuses exactly what the editor refuses");
    if (opened) {
        quillet::fxtconv::EncodeResult encoded = quillet::fxtconv::EncodeText(decoded.text);
        check(encoded.errors.empty(), "the decoded text encodes");
        check(encoded.fxt == saved, "decode then encode is the editor's Save");
    }

    // As text in the text form.
    quillet::fxtconv::EncodeResult encoded = quillet::fxtconv::EncodeText(file);
    if (encoded.errors.empty()) {
        std::string resaved;
        check(quillet::fuzz::EditorSave(encoded.fxt, resaved), "the editor opens an encoded file");
        quillet::fxtconv::DecodeResult again = quillet::fxtconv::DecodeFxt(encoded.fxt);
        check(again.errors.empty(), "an encoded file decodes");
        quillet::fxtconv::EncodeResult twice = quillet::fxtconv::EncodeText(again.text);
        check(twice.errors.empty() && twice.fxt == resaved, "an encoded file decodes and encodes to its Save");
    } else {
        check(encoded.fxt.empty(), "a refused text writes nothing");
    }
    return 0;
}
