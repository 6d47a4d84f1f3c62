/*
 * Returns one settings object, built on the first call and shared by all callers.
 */
#include "core/FormatSettings.h"

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}
