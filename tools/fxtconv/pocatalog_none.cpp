// PO catalogues in a build without GNU gettext's libgettextpo (the Windows
// cross-build): the commands are there and say why they cannot run.

#include "tools/fxtconv/pocatalog.h"

namespace quillet::fxtconv {

namespace {

PoResult unavailable(const std::string &file)
{
    PoResult result;
    result.errors.push_back({file, {0, 0, kNoPoCatalogues}});
    return result;
}

} // namespace

bool PoCataloguesAvailable()
{
    return false;
}

PoResult ExportPo(const PoExportInput &input)
{
    return unavailable(input.originalName);
}

PoResult ImportPo(const PoImportInput &input)
{
    return unavailable(input.poName);
}

} // namespace quillet::fxtconv
