// A build without a spelling library (the Windows build): no dictionary is
// found and none can be loaded.

#include "spelling/spelldictionary.h"

#include "files/platformerror.h"

namespace quillet::spelling {

bool SpellingAvailable()
{
    return false;
}

std::unique_ptr<SpellDictionary> SpellDictionary::Load(const DictionaryFiles &)
{
    throw files::CommandError("This build of the program checks no spelling.");
}

} // namespace quillet::spelling
