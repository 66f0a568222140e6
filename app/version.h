#pragma once

#include "store/program_version.h"

#include <QString>

namespace app {

using store::kProgramVersion;

// "1.00": two decimals and "." as decimal mark, whatever the regional settings.
inline QString versionText() {
    return store::versionText(kProgramVersion);
}

} // namespace app
