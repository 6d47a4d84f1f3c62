#pragma once
// The base exception of the utility units; the fiscal-document library's own
// exceptions derive from it, and its typed converters raise it directly.

#include "platform/util/BaseException.h"

class ERURoException : public kv::BaseException
{
public:
    using kv::BaseException::BaseException;
};
