#pragma once
// The exception of the XML document model.

#include "platform/util/BaseException.h"

class ERURoXmlException : public kv::BaseException
{
public:
    using kv::BaseException::BaseException;
};
