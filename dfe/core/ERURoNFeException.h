#pragma once
// The NF-e component's exception; the DANFE base raises it too.

#include "dfe/core/ERURoDFeException.h"

class ERURoNFeException : public ERURoDFeException
{
public:
    using ERURoDFeException::ERURoDFeException;
};
