#pragma once
// The Portuguese names of the months, capitalised as titles show them.

#include <QString>

class TMesUtil
{
public:
    TMesUtil() = delete;

    // "Janeiro" ... "Dezembro"; empty outside 1 to 12.
    static QString NomeMes(int mes);
};
