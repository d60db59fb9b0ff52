#include "translation/glossaryparts.h"

namespace quillet::translation {

// A build without Qt has no XML reader: it reads glossaries as tables only.
Glossary ParseTbx(std::string_view, const std::string &name)
{
    RefuseGlossary(name, 1, "this build reads no TBX files; save the glossary as CSV or TSV");
}

} // namespace quillet::translation
